// The smallest program that shows the demo: a QQuickView with the Zarvel
// module on its import path. It prints "ready-ms <n>" once the demo's root
// item reports live values in a drawn frame, then quits.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <cstdio>

int main(int argc, char *argv[])
{
    QElapsedTimer started;
    started.start();
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral(QML_DIR));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(320, 240);
    bool done = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (done)
            return;
        QQuickItem *root = view.rootObject();
        if (root && root->property("liveReady").toBool()) {
            done = true;
            std::printf("ready-ms %lld\n", static_cast<long long>(started.elapsed()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        } else {
            view.update();
        }
    });
    view.setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    if (view.status() == QQuickView::Error)
        return 1;
    view.show();
    return app.exec();
}
