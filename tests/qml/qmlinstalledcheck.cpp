// Loads the module "Zarvel" from the import folder given on the command line
// (an installed prefix), without linking the plug-in: the engine must find the
// qmldir and the plug-in, and the plug-in its libraries.

#include <QColor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: qmlinstalledcheck IMPORT_DIR\n");
        return 2;
    }
    QQmlEngine engine;
    engine.setImportPathList({QString::fromLocal8Bit(argv[1])});
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.0\nimport Zarvel 1.1\n"
                      "Item { property Device device: Device { connection: RedundantConnection {} }\n"
                      "       ADisplay { }\n"
                      "       property color background: platformStyle.colorBackground }\n",
                      QUrl(QStringLiteral("file:///installed/check.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    if (root->property("background").value<QColor>() != QColor(QStringLiteral("#707173"))) {
        fprintf(stderr, "no style object\n");
        return 1;
    }
    printf("module Zarvel loaded from %s\n", argv[1]);
    return 0;
}
