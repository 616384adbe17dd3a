import QtQuick 2.15

// A framed list of the host's windows that scrolls by wheel, by dragging and
// with the arrow keys once clicked or reached with Tab (an amber frame shows
// the focus); a bar at the right shows the visible part when not everything
// fits.
Rectangle {
    id: frame
    property alias view: list
    property alias model: list.model
    property alias delegate: list.delegate
    property alias count: list.count
    property alias currentIndex: list.currentIndex
    property string emptyText: ""
    // What a screen reader says the list holds.
    property string accessibleName: ""
    // What the rows read and act on beyond their own row (the window they
    // show in); a row reaches it as (ListView.view.parent as HostList).owner.
    property var owner: null
    // The user moved the current row with the arrow keys.
    signal movedByKey(int row)

    color: "white"
    border.color: list.activeFocus ? "#e08a00" : "#8a9aaa"
    border.width: list.activeFocus ? 2 : 1

    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 1
        anchors.rightMargin: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: frame.accessibleName
        Accessible.description: list.count === 0 ? frame.emptyText : ""
        Keys.onUpPressed: function(event) {
            list.decrementCurrentIndex()
            frame.movedByKey(list.currentIndex)
        }
        Keys.onDownPressed: function(event) {
            list.incrementCurrentIndex()
            frame.movedByKey(list.currentIndex)
        }
    }
    Text {
        anchors.centerIn: parent
        visible: list.count === 0
        textFormat: Text.PlainText
        text: frame.emptyText
        color: "#8a96a2"
        font.pixelSize: 12
    }
    Rectangle {
        objectName: "scrollBar"
        visible: list.visibleArea.heightRatio < 1
        x: parent.width - 7
        width: 5
        radius: 2
        y: 1 + list.visibleArea.yPosition * (parent.height - 2)
        height: Math.max(10, list.visibleArea.heightRatio * (parent.height - 2))
        color: "#9aaabb"
    }
}
