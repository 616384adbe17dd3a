import QtQuick 2.15

// A one-line text field of the host's windows. The hint shows while the
// field is empty; a password field shows only bullets. The field holds the
// focus of its text input, so a click on it or Tab makes it the one typed in;
// a thicker amber frame shows it. Screen readers read the hint as its name
// unless accessibleName says it shorter.
FocusScope {
    id: field
    property alias text: input.text
    property alias input: input
    property alias echoMode: input.echoMode
    property string hint: ""
    // What a screen reader says the field is for; the hint unless set.
    property string accessibleName: field.hint
    signal accepted()

    implicitWidth: 160
    implicitHeight: 28
    activeFocusOnTab: true

    Rectangle {
        anchors.fill: parent
        color: "white"
        border.color: input.activeFocus ? "#e08a00" : "#8a9aaa"
        border.width: input.activeFocus ? 2 : 1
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
        Accessible.role: Accessible.EditableText
        Accessible.name: field.accessibleName
        // Qt reads out no name for a password field: there the description
        // says what it is for.
        Accessible.description: input.echoMode === TextInput.Password ? field.accessibleName
                                : field.hint !== field.accessibleName ? field.hint : ""
        Accessible.passwordEdit: input.echoMode === TextInput.Password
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
