import QtQuick 2.15

// A check box of the host's windows: a box with a tick and its text, toggled
// by a click anywhere on it, or by Space once it has the focus (Tab), which
// an amber frame shows.
Item {
    id: box
    property alias text: label.text
    property bool checked: false
    signal toggled(bool checked)

    function toggle() {
        if (box.enabled)
            box.toggled(!box.checked)
    }

    implicitWidth: mark.width + 6 + label.implicitWidth + 4
    implicitHeight: 28
    activeFocusOnTab: true

    Accessible.role: Accessible.CheckBox
    Accessible.name: label.text
    Accessible.checkable: true
    Accessible.checked: box.checked
    Accessible.onPressAction: box.toggle()
    Accessible.onToggleAction: box.toggle()
    Keys.onSpacePressed: function(event) { box.toggle() }
    Keys.onReturnPressed: function(event) { box.toggle() }
    Keys.onEnterPressed: function(event) { box.toggle() }

    Rectangle {
        anchors.fill: parent
        radius: 3
        color: "transparent"
        border.color: "#e08a00"
        border.width: 2
        visible: box.activeFocus
    }
    Rectangle {
        id: mark
        x: 4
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
    MouseArea { anchors.fill: parent; onClicked: box.toggle() }
}
