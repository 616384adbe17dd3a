// Value editors against a simulated control. The test replaces @IP@ and
// @PORT@ before loading.
import QtQuick 2.0
import Zarvel 1.0

Rectangle {
    width: 300
    height: 200
    color: "black"

    Device {
        id: dev
        name: "editorsDevice"
        connection: PellexTcp {
            objectName: "tcp"
            ip: "@IP@"
            port: @PORT@
            updateRate: 20
            requestTimeout: 2000
        }
        sid: SidRemote {}
    }

    AAnalogEdit { objectName: "level"; x: 10; y: 10; width: 200; height: 40; sidVariable: dev.getFloat("Edit.Level") }
    AIntegerEdit { objectName: "count"; x: 10; y: 60; width: 200; height: 40; sidVariable: dev.getInteger("Edit.Count") }
    AStringEdit { objectName: "label"; x: 10; y: 110; width: 200; height: 40; sidVariable: dev.getString("Edit.Label") }
}
