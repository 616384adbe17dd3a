import QtQuick 2.15
import "../../../components"

FrontPanel {
    brand: "ZARVEL TAMBER"
    screenWidth: 320
    screenHeight: 240
}
