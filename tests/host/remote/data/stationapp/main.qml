import QtQuick 2.15
import Zarvel 1.1

// A GUI application as a control serves it: its one device is the control
// itself at 127.0.0.1 (the host sends it to the address the application came
// from), a display shows the control's level and a bar as wide as twice the
// shown value draws it.
Application {
    id: station
    objectName: "station"
    width: 320
    height: 160

    property int connectionState: pellex.state
    property bool levelShown: level.text !== "" && !level.error
    // For a run of the program that waits for a change: true once the
    // control's first level (40) was shown and then its next one (130).
    property bool firstLevelShown: false
    property bool changedLevelShown: firstLevelShown && levelShown && level.text === "130"

    devices: [
        Device {
            id: press
            name: "Press"
            connection: PellexTcp {
                id: pellex
                ip: "127.0.0.1"
                port: 20611
                updateRate: 100
                requestTimeout: 3000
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
        onTextChanged: if (station.levelShown && text === "40") station.firstLevelShown = true
        Text { anchors.fill: parent; text: level.text; color: "white"; font.pixelSize: 20 }
    }

    Rectangle {
        objectName: "bar"
        x: 10; y: 80; height: 40
        width: station.levelShown ? Number(level.text) * 2 : 0
        color: "#e05020"
    }
}
