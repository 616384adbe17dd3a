import QtQuick 2.15
import Simulator 1.0

// Lets the user confirm or change the address each device of the GUI
// application connects to, before the application starts.
Rectangle {
    id: popup

    property DeviceListModel model: DeviceListModel {}
    property var showFailoverIp: false
    signal overridesCompleted(bool success)

    function markFirstIp() {
        var first = list.itemAtIndex(0)
        if (first)
            first.focusAddress()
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
        text: "Device addresses"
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
        delegate: Item {
            id: row
            width: list.width
            height: 60
            function focusAddress() { first.forceActiveFocus(); first.selectAll() }
            Text { x: 0; y: 2; text: deviceID; textFormat: Text.PlainText; font.pixelSize: 13; font.bold: true }
            Rectangle {
                x: 0; y: 22; width: 180; height: 26
                border.color: first.activeFocus ? "#2f8fd8" : "#8a9aaa"
                TextInput {
                    id: first
                    objectName: "address" + index
                    anchors.fill: parent; anchors.margins: 4
                    text: devNewIP
                    font.pixelSize: 13
                    selectByMouse: true
                    onTextEdited: popup.model.setNewIP(index, text, DeviceListModel.DevNewIP)
                    Keys.onReturnPressed: popup.overridesCompleted(true)
                }
            }
            Rectangle {
                x: 200; y: 22; width: 180; height: 26
                visible: devNewIP2 !== undefined && devNewIP2 !== ""
                border.color: second.activeFocus ? "#2f8fd8" : "#8a9aaa"
                TextInput {
                    id: second
                    objectName: "secondAddress" + index
                    anchors.fill: parent; anchors.margins: 4
                    text: devNewIP2 === undefined ? "" : devNewIP2
                    font.pixelSize: 13
                    selectByMouse: true
                    onTextEdited: popup.model.setNewIP(index, text, DeviceListModel.DevNewIP2)
                    Keys.onReturnPressed: popup.overridesCompleted(true)
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 10
        HostButton { objectName: "cancelButton"; text: "Cancel"; onClicked: popup.overridesCompleted(false) }
        HostButton { objectName: "confirmButton"; text: "OK"; onClicked: popup.overridesCompleted(true) }
    }
}
