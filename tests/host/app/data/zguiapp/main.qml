import QtQml 2.0

QtObject {
    property string greeting: "hello from the resource"
    property QtObject other: Other {}
}
