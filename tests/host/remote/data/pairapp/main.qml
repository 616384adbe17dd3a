import QtQuick 2.15
import Zarvel 1.1

// A GUI application as a redundant pair of controls serves it: its one device
// is the pair, the control the application runs on (127.0.0.1, which the
// host sends to the address the application came from) and its partner. A
// display shows the level of whichever control is current. A request waits
// long for its reply: a lost control shows as a dropped link here, and a busy
// host must not read a late reply as a lost control.
Application {
    id: station
    objectName: "station"
    width: 320
    height: 160

    property int connectionState: pair.state
    property string currentIp: pair.ip
    property int partnerState: partner.state

    devices: [
        Device {
            id: press
            name: "Press"
            connection: RedundantConnection {
                id: pair
                PellexTcp {
                    ip: "127.0.0.1"
                    port: 20611
                    updateRate: 100
                    requestTimeout: 30000
                }
                PellexTcp {
                    id: partner
                    ip: "10.77.0.2"
                    port: 20611
                    updateRate: 100
                    requestTimeout: 30000
                }
            }
            sid: SidRemote {}
        }
    ]

    Rectangle { anchors.fill: parent; color: "#102030" }

    ADisplay {
        id: level
        objectName: "level"
        x: 10; y: 10; width: 120; height: 30
        sidVariable: press.getInteger("Station.Level")
        Text { anchors.fill: parent; text: level.text; color: "white"; font.pixelSize: 20 }
    }
}
