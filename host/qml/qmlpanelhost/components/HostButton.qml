import QtQuick 2.15

// A plain push button of the host's own windows; checked draws it pressed in,
// for buttons that pick one of several choices.
Rectangle {
    id: button
    property alias text: label.text
    property bool enabled: true
    property bool checked: false
    signal clicked()

    implicitWidth: Math.max(80, label.implicitWidth + 20)
    implicitHeight: 28
    radius: 4
    color: !enabled ? "#d8d8d8" : (area.pressed || checked) ? "#9cc3e6" : "#e8eef4"
    border.color: checked ? "#2f6fa8" : "#7a8a9a"
    opacity: enabled ? 1.0 : 0.6

    Text { id: label; anchors.centerIn: parent; font.pixelSize: 13; color: "#1a2530"; textFormat: Text.PlainText }
    MouseArea { id: area; anchors.fill: parent; enabled: button.enabled; onClicked: button.clicked() }
}
