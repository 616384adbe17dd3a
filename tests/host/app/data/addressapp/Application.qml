import QtQuick 2.15
// A GUI application with one device on a plain address, so that the host
// asks for it before the application loads.
Rectangle { objectName: "addressApplication"; property list<QtObject> devices; width: 200; height: 100; color: "#20a040" }
