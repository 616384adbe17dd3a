import QtQuick 2.15

// A plain push button of the host's own windows; checked draws it pressed in,
// for buttons that pick one of several choices. It takes the focus with Tab
// (not while disabled), shows it as an amber frame, and Space, Return or
// Enter press it. Screen readers read its text unless Accessible.name says
// more (a button that shows a symbol).
Rectangle {
    id: button
    property alias text: label.text
    property bool checked: false
    // Whether the button picks one of several choices (drawn pressed in when
    // checked) rather than acting once.
    property bool checkable: false
    signal clicked()

    function press() {
        if (button.enabled)
            button.clicked()
    }

    implicitWidth: Math.max(80, label.implicitWidth + 20)
    implicitHeight: 28
    radius: 4
    color: !enabled ? "#d8d8d8" : (area.pressed || checked) ? "#9cc3e6" : "#e8eef4"
    border.color: activeFocus ? "#e08a00" : checked ? "#2f6fa8" : "#7a8a9a"
    border.width: activeFocus ? 2 : 1
    opacity: enabled ? 1.0 : 0.6
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: label.text
    Accessible.checkable: button.checkable
    Accessible.checked: button.checked
    Accessible.onPressAction: button.press()
    Keys.onSpacePressed: function(event) { button.press() }
    Keys.onReturnPressed: function(event) { button.press() }
    Keys.onEnterPressed: function(event) { button.press() }

    // A second, inner frame, so the focus shows also on a checked button.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 3
        radius: 2
        color: "transparent"
        border.color: "#e08a00"
        visible: button.activeFocus
    }
    Text { id: label; anchors.centerIn: parent; font.pixelSize: 13; color: "#1a2530"; textFormat: Text.PlainText }
    MouseArea { id: area; anchors.fill: parent; onClicked: button.press() }
}
