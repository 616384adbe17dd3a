import QtQuick 2.15
import Simulator 1.0

// Lets the user confirm or change the address each device of the GUI
// application connects to, before the application starts.
Rectangle {
    id: popup

    property DeviceListModel model: DeviceListModel {}
    property var showFailoverIp: false
    signal overridesCompleted(bool success)

    // One device of the list: its name and the address it connects to, with
    // a second address for a redundant pair.
    component AddressRow: Item {
        id: row
        required property int index
        required property string deviceID
        required property string devNewIP
        required property var devNewIP2
        // The pop-up and its device list, which the view shows the rows of.
        readonly property var popupRoot: row.ListView.view.parent
        readonly property var devices: row.ListView.view.model
        // The focus given to a row goes on to its first address, selected
        // whole, so that typing replaces it.
        onActiveFocusChanged: {
            if (row.activeFocus) {
                first.forceActiveFocus()
                first.selectAll()
            }
        }

        width: row.ListView.view.width
        height: 60
        Text { x: 0; y: 2; text: row.deviceID; textFormat: Text.PlainText; font.pixelSize: 13; font.bold: true }
        Rectangle {
            x: 0; y: 22; width: 180; height: 26
            border.color: first.activeFocus ? "#2f8fd8" : "#8a9aaa"
            TextInput {
                id: first
                objectName: "address" + row.index
                anchors.fill: parent; anchors.margins: 4
                text: row.devNewIP
                font.pixelSize: 13
                selectByMouse: true
                onTextEdited: row.devices.setNewIP(row.index, first.text, DeviceListModel.DevNewIP)
                Keys.onReturnPressed: row.popupRoot.overridesCompleted(true)
            }
        }
        Rectangle {
            x: 200; y: 22; width: 180; height: 26
            visible: row.devNewIP2 !== undefined && row.devNewIP2 !== ""
            border.color: second.activeFocus ? "#2f8fd8" : "#8a9aaa"
            TextInput {
                id: second
                objectName: "secondAddress" + row.index
                anchors.fill: parent; anchors.margins: 4
                text: row.devNewIP2 === undefined ? "" : row.devNewIP2
                font.pixelSize: 13
                selectByMouse: true
                onTextEdited: row.devices.setNewIP(row.index, second.text, DeviceListModel.DevNewIP2)
                Keys.onReturnPressed: row.popupRoot.overridesCompleted(true)
            }
        }
    }

    function markFirstIp() {
        var first = list.itemAtIndex(0)
        if (first)
            first.forceActiveFocus()
    }

    width: 440
    height: Math.min(420, 110 + list.count * 64)
    color: "#f4f6f8"
    border.color: "#4a5a6a"
    border.width: 2
    focus: true
    Keys.onEscapePressed: popup.overridesCompleted(false)

    Text {
        id: title
        x: 12; y: 10
        text: qsTr("Device addresses")
        font.pixelSize: 16
        font.bold: true
    }

    ListView {
        id: list
        objectName: "deviceList"
        x: 12; y: 40
        width: parent.width - 24
        height: parent.height - 90
        clip: true
        model: popup.model
        delegate: AddressRow {}
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 10
        HostButton { objectName: "cancelButton"; text: qsTr("Cancel"); onClicked: popup.overridesCompleted(false) }
        HostButton { objectName: "confirmButton"; text: qsTr("OK"); onClicked: popup.overridesCompleted(true) }
    }
}
