import QtQuick 2.15
import Simulator 1.0

// The housing of a device: a bezel around the display, soft keys beside it
// and a row of hardware keys below. The GUI application runs in the Loader
// "simulationLoader" that fills the display.
Item {
    id: panel

    property string loadMsg: ""
    property bool lockScreen: false
    property int screenWidth: 320
    property int screenHeight: 240
    property int softKeyRows: 4
    property color bezelColor: "#3c4049"
    property color bezelEdge: "#1c1e22"
    property color keyColor: "#5a606b"
    property color accentColor: "#2f8fd8"
    property string brand: "ZARVEL"
    property color brandColor: "#c8ccd4"
    property var hardwareKeys: [
        { text: qsTr("Esc"), key: Qt.Key_Escape, keyText: "\u001b" },
        { text: "\u25c0", key: Qt.Key_Left, keyText: "" },
        { text: "\u25b2", key: Qt.Key_Up, keyText: "" },
        { text: "\u25bc", key: Qt.Key_Down, keyText: "" },
        { text: "\u25b6", key: Qt.Key_Right, keyText: "" },
        { text: qsTr("Enter"), key: Qt.Key_Return, keyText: "\r" }
    ]

    signal enterConfiguration(bool secondView)

    readonly property int margin: 70
    // Where the display's frame begins; the soft keys line up with its rows.
    readonly property real screenTop: screenFrame.y
    width: screenWidth + 2 * margin
    height: screenHeight + 2 * 24 + 70

    Rectangle {
        id: bezel
        anchors.fill: parent
        radius: 18
        color: panel.bezelColor
        border.color: panel.bezelEdge
        border.width: 3
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.lighter(panel.bezelColor, 1.25) }
            GradientStop { position: 1.0; color: panel.bezelColor }
        }
    }

    Text {
        objectName: "brandLabel"
        x: 24; y: 4
        text: panel.brand
        color: panel.brandColor
        font.pixelSize: 12
        font.bold: true
    }

    // The configuration button of the housing.
    Rectangle {
        objectName: "configurationKey"
        width: 18; height: 18; radius: 9
        x: panel.width - 32; y: 4
        color: configArea.pressed ? panel.accentColor : panel.keyColor
        border.color: panel.bezelEdge
        Text { anchors.centerIn: parent; text: "\u2699"; color: "white"; font.pixelSize: 12 }
        MouseArea { id: configArea; anchors.fill: parent; onClicked: panel.enterConfiguration(true) }
    }

    Rectangle {
        id: screenFrame
        x: panel.margin - 4; y: 20
        width: panel.screenWidth + 8; height: panel.screenHeight + 8
        color: "black"
        radius: 4
        border.color: "#101010"
        border.width: 2

        Loader {
            id: simulationLoader
            objectName: "simulationLoader"
            x: 4; y: 4
            width: panel.screenWidth; height: panel.screenHeight
            clip: true
            focus: true
        }

        Rectangle {
            objectName: "loadMessage"
            anchors.fill: simulationLoader
            color: "#101820"
            visible: simulationLoader.status !== Loader.Ready || panel.lockScreen
            Text {
                anchors.centerIn: parent
                width: parent.width - 20
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: "#9fb4c8"
                font.pixelSize: 14
                text: panel.lockScreen ? qsTr("Reloading...") : panel.loadMsg
            }
        }
    }

    // Soft keys: each presses a point near the display's edge beside it.
    Repeater {
        model: panel.softKeyRows * 2
        delegate: Rectangle {
            id: softKeyFrame
            required property int index
            // The panel, which the Repeater makes the parent of its keys.
            readonly property var housing: softKeyFrame.parent
            readonly property bool leftSide: index < housing.softKeyRows
            readonly property int row: index % housing.softKeyRows
            readonly property real rowHeight: housing.screenHeight / housing.softKeyRows
            objectName: "softKey" + index
            width: 40; height: Math.min(30, rowHeight - 8)
            radius: 5
            x: leftSide ? housing.margin - 60 : housing.margin + housing.screenWidth + 20
            y: housing.screenTop + 4 + row * rowHeight + (rowHeight - height) / 2
            color: softKey.press ? housing.accentColor : housing.keyColor
            border.color: housing.bezelEdge
            Rectangle {
                width: 14; height: 3; radius: 1
                anchors.verticalCenter: parent.verticalCenter
                x: softKeyFrame.leftSide ? softKeyFrame.width - 18 : 4
                color: "#d0d4da"
            }
            ASwButton {
                id: softKey
                anchors.fill: parent
                targetX: softKeyFrame.leftSide ? 12 : softKeyFrame.housing.screenWidth - 12
                targetY: Math.round(softKeyFrame.row * softKeyFrame.rowHeight + softKeyFrame.rowHeight / 2)
            }
        }
    }

    // Hardware keys below the display.
    Row {
        id: keyRow
        spacing: 10
        anchors.horizontalCenter: parent.horizontalCenter
        y: screenFrame.y + screenFrame.height + 18
        Repeater {
            model: panel.hardwareKeys
            delegate: Rectangle {
                id: hardwareKeyFrame
                required property int index
                required property var modelData
                // The panel: the Repeater puts its keys into the row below the display.
                readonly property var housing: hardwareKeyFrame.parent.parent
                objectName: "hardwareKey" + index
                width: 46; height: 30; radius: 6
                color: hwKey.press ? housing.accentColor : housing.keyColor
                border.color: housing.bezelEdge
                Text { anchors.centerIn: parent; text: hardwareKeyFrame.modelData.text; color: "white"; font.pixelSize: 12 }
                AHwButton {
                    id: hwKey
                    anchors.fill: parent
                    key: hardwareKeyFrame.modelData.key
                    keyText: hardwareKeyFrame.modelData.keyText
                }
            }
        }
    }
}
