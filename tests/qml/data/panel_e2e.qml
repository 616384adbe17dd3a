// A small GUI application against a simulated control. The test replaces
// @IP@ and @PORT@ before loading, so the connection is set up at creation.
import QtQuick 2.0
import Zarvel 1.0

Rectangle {
    width: 320
    height: 200
    color: "#ffffff"

    Device {
        id: dev
        name: "panelDevice"
        connection: PellexTcp {
            objectName: "tcp"
            ip: "@IP@"
            port: @PORT@
            updateRate: 20
            requestTimeout: 2000
        }
        sid: SidRemote {}
    }

    ADisplay {
        id: temperature
        objectName: "temperature"
        width: 100; height: 20
        format: "%.1f"
        sidVariable: dev.getFloat("Panel.Temperature")
        Text { text: temperature.text }
    }

    ALed {
        id: lamp
        objectName: "lamp"
        y: 30; width: 40; height: 40
        sidVariable: dev.getBoolean("Panel.Lamp")
        Rectangle { anchors.fill: parent; color: lamp.error ? "#ff0000" : (lamp.on ? "#00ff00" : "#000000") }
    }

    ACheckBox {
        id: enable
        objectName: "enable"
        x: 50; y: 30; width: 40; height: 40
        sidVariable: dev.getBoolean("Panel.Enable")
        Rectangle { anchors.fill: parent; color: enable.checked ? "#0000ff" : "#808080" }
        MouseArea { anchors.fill: parent; onClicked: enable.clicked() }
    }

    ACheckBox {
        id: refused
        objectName: "refused"
        x: 100; y: 30; width: 40; height: 40
        sidVariable: dev.getBoolean("Panel.Refused")
        Rectangle { anchors.fill: parent; color: refused.error ? "#ff0000" : (refused.checked ? "#0000ff" : "#808080") }
        MouseArea { anchors.fill: parent; onClicked: refused.clicked() }
    }

    ADisplay {
        id: secret
        objectName: "secret"
        x: 150; y: 30; width: 40; height: 40
        sidVariable: dev.getFloat("Panel.Secret")
        Rectangle { anchors.fill: parent; color: secret.securityLock ? "#ffff00" : "#ffffff" }
    }

    RadioGroup {
        objectName: "group"
        y: 80; width: 150; height: 40
        Row {
            ARadioBox {
                id: modeA; objectName: "modeA"; width: 40; height: 40
                sidVariable: dev.getBoolean("Panel.ModeA")
                MouseArea { anchors.fill: parent; onClicked: modeA.clicked() }
            }
            ARadioBox {
                id: modeB; objectName: "modeB"; width: 40; height: 40
                sidVariable: dev.getBoolean("Panel.ModeB")
                MouseArea { anchors.fill: parent; onClicked: modeB.clicked() }
            }
            ARadioBox {
                id: modeC; objectName: "modeC"; width: 40; height: 40
                sidVariable: dev.getBoolean("Panel.ModeC")
                MouseArea { anchors.fill: parent; onClicked: modeC.clicked() }
            }
        }
    }

    Item {
        objectName: "page"
        y: 130; width: 100; height: 40
        ADisplay {
            objectName: "hidden"
            width: 100; height: 20
            sidVariable: dev.getFloat("Panel.Hidden")
        }
    }
}
