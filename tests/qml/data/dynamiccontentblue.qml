import QtQuick 2.0
import Zarvel 1.0

APageContent {
    objectName: "blueContent"
    anchors.fill: parent
    Rectangle { anchors.fill: parent; color: "blue" }
    TextInput { objectName: "blueInput"; width: 50; height: 20; focus: true }
}
