import QtQuick 2.0
import Zarvel 1.0

APageContent {
    objectName: "redContent"
    anchors.fill: parent
    resetFocusItem: input
    Rectangle { anchors.fill: parent; color: "red" }
    TextInput { id: input; objectName: "redInput"; width: 50; height: 20 }
}
