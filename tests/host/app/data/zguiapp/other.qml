import QtQml 2.0

QtObject {
    property string greeting: "the other main file"
}
