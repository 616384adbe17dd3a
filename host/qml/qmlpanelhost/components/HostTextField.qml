import QtQuick 2.15

// A one-line text field of the host's windows. The hint shows while the
// field is empty; a password field shows only bullets. The field holds the
// focus of its text input, so a click on it or Tab makes it the one typed in.
FocusScope {
    id: field
    property alias text: input.text
    property alias input: input
    property alias echoMode: input.echoMode
    property string hint: ""
    signal accepted()

    implicitWidth: 160
    implicitHeight: 28
    activeFocusOnTab: true

    Rectangle {
        anchors.fill: parent
        color: "white"
        border.color: input.activeFocus ? "#2f6fa8" : "#8a9aaa"
    }
    TextInput {
        id: input
        anchors.fill: parent
        anchors.margins: 6
        focus: true
        font.pixelSize: 13
        clip: true
        selectByMouse: true
        verticalAlignment: TextInput.AlignVCenter
        passwordCharacter: "\u2022"
        onAccepted: field.accepted()
    }
    Text {
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0 && !input.activeFocus
        text: field.hint
        color: "#8a96a2"
        font.pixelSize: 13
        elide: Text.ElideRight
    }
}
