import QtQuick 2.15
import "../../../components"

FrontPanel {
    brand: "ZARVEL QUILLON"
    screenWidth: 240
    screenHeight: 320
    softKeyRows: 5
    bezelColor: "#8d8f84"
    bezelEdge: "#4a4b45"
    keyColor: "#5e6158"
    accentColor: "#3aa655"
    brandColor: "#2a2b26"
}
