import QtQuick 2.15

// A GUI application for the panel window tests: shows what the host put into
// its context and reacts to keys and presses.
Rectangle {
    id: app
    objectName: "panelApp"
    color: "#20a040"
    property string applicationType: typeof ApplicationType !== "undefined" ? ApplicationType : ""
    property bool hasSettings: typeof Settings !== "undefined" && Settings !== null
    property bool hasTags: typeof Tags !== "undefined" && Tags !== null
    property bool hasViewer: typeof viewerWidget !== "undefined" && viewerWidget !== null
    property bool hasView: typeof applicationView !== "undefined" && applicationView !== null
    property bool hasStyle: typeof platformStyle !== "undefined" && platformStyle !== null
    property string greeting: qsTr("Hello")
    property var keys: []
    property int presses: 0
    property int lastPressX: -1
    property int lastPressY: -1
    focus: true

    Keys.onPressed: function(event) { var k = app.keys; k.push(event.key); app.keys = k }

    Text { anchors.centerIn: parent; text: app.greeting; color: "white"; font.pixelSize: 24 }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: function(mouse) { app.presses++; app.lastPressX = mouse.x; app.lastPressY = mouse.y }
    }
}
