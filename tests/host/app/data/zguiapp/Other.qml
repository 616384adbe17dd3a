import QtQml 2.0

QtObject {
    property int answer: 42
}
