// Panel controls against a simulated control. The test replaces @IP@ and
// @PORT@ before loading.
import QtQuick 2.0
import Zarvel 1.0

Rectangle {
    width: 300
    height: 200
    color: "black"

    Device {
        id: dev
        name: "controlsDevice"
        connection: PellexTcp {
            objectName: "tcp"
            ip: "@IP@"
            port: @PORT@
            updateRate: 20
            requestTimeout: 2000
        }
        sid: SidRemote {}
    }

    AMomentaryButton { objectName: "jog"; x: 10; y: 10; sidVariable: dev.getBoolean("Panel.Run") }
    AToggleButton { objectName: "toggle"; x: 80; y: 10; sidVariable: dev.getBoolean("Panel.Up") }
    AToggleButton { objectName: "locked"; x: 150; y: 10; sidVariable: dev.getBoolean("Panel.Guarded") }

    ARoundGauge {
        id: gauge; objectName: "gauge"; x: 0; y: 60; width: 120; height: 120; smooth: false; bandRadius: 1
        sidVariable: dev.getFloat("Gauge.Speed")
        colorBand: [ ColorBand { color: "#ff0000"; sidVariable: dev.getFloat("Gauge.Band1") },
                     ColorBand { color: "#00ff00"; sidVariable: dev.getFloat("Gauge.Band2") } ]
    }

    SwitchablePanel {
        objectName: "modes"; x: 150; y: 60; width: 100; height: 100
        sidVariable: dev.getInteger("Panel.Mode")
        Panel { objectName: "mode0"; value: 0; anchors.fill: parent
            Rectangle { anchors.fill: parent; color: "#0000ff" } }
        Panel { objectName: "mode1"; value: 1; anchors.fill: parent
            Rectangle { anchors.fill: parent; color: "#ffff00" } }
    }
}
