import QtQuick 2.15

// A check box of the host's windows: a box with a tick and its text, toggled
// by a click anywhere on it.
Item {
    id: box
    property alias text: label.text
    property bool checked: false
    signal toggled(bool checked)

    implicitWidth: mark.width + 6 + label.implicitWidth
    implicitHeight: 28

    Rectangle {
        id: mark
        width: 18; height: 18
        anchors.verticalCenter: parent.verticalCenter
        radius: 3
        color: box.checked ? "#2f8fd8" : "white"
        border.color: "#7a8a9a"
        Text {
            anchors.centerIn: parent
            text: "\u2713"
            visible: box.checked
            color: "white"
            font.pixelSize: 14
            font.bold: true
        }
    }
    Text {
        id: label
        anchors.left: mark.right; anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: 13
        color: "#1a2530"
    }
    MouseArea { anchors.fill: parent; onClicked: box.toggled(!box.checked) }
}
