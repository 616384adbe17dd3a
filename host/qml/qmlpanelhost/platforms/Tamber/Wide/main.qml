import QtQuick 2.15
import "../../../components"

FrontPanel {
    brand: "ZARVEL TAMBER WIDE"
    screenWidth: 480
    screenHeight: 272
}
