import QtQuick 2.0

Rectangle { objectName: "notContent"; color: "yellow"; width: 10; height: 10 }
