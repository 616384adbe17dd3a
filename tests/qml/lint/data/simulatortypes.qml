import QtQuick 2.15
import Simulator 1.0

// What the host's module "Simulator" offers its own QML beyond the types its
// front panels and windows use: the panel styles as singletons and the
// enumerations of the message log and the device list.
Item {
    width: 200
    height: 100

    readonly property int busy: MessageLog.Busy
    readonly property int secondAddress: DeviceListModel.DevNewIP2
    readonly property int buttonSize: PrivateStyle.buttonSize

    Text {
        text: PrivateStyle.qrealToString(-0.001, 2)
        width: PrivateStyle.textWidth(text, PlatformStyle.fontSmall)
        color: PlatformStyle.colorForegroundText
        font: PlatformStyle.fontMedium
    }
    Rectangle {
        y: 40
        width: PrivateStyle.buttonSize
        height: PrivateStyle.fontHeight(PlatformStyle.fontLarge)
        color: PlatformStyle.colorZarvelBlue
        border.color: PlatformStyle.colorBorder
    }
}
