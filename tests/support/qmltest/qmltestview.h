#ifndef QMLTESTVIEW_H
#define QMLTESTVIEW_H

#include <QByteArray>
#include <QImage>
#include <QQuickView>
#include <QString>
#include <QUrl>

#include <memory>

class QQmlEngine;
class QQuickItem;

/*
 * QmlTestView: a QML test's window. It loads a QML file or text into a
 * QQuickView whose engine finds the module "Zarvel" of the build tree, shows it
 * (headless with QT_QPA_PLATFORM=offscreen and QT_QUICK_BACKEND=software) and
 * grabs what it drew.
 *
 *     QmlTestView view;
 *     QVERIFY2(view.loadText("import QtQuick 2.0\nimport Zarvel 1.0\nItem { ... }"),
 *              qPrintable(view.errors()));
 *     QImage image = view.grab();
 *
 * Grabs of a failed test: call saveGrabIfFailed() from the test's cleanup(); it
 * writes <build folder of the test>/artifacts/<test>-<function>-<row>.png when
 * the current test function failed. saveGrab() keeps a grab at any time.
 */
class QmlTestView
{
public:
    QmlTestView();
    ~QmlTestView();

    QQuickView *view() const { return m_view.get(); }
    QQmlEngine *engine() const;
    QQuickItem *rootItem() const;

    // Load, show and wait until the window is exposed; false with errors() set on failure.
    bool load(const QUrl &url);
    bool loadText(const QByteArray &qml, const QUrl &baseUrl = QUrl());
    QString errors() const { return m_errors; }

    // A child of the root object by objectName (null when absent).
    template<typename T = QObject>
    T *find(const QString &objectName) const
    {
        QObject *root = rootObject();
        if (!root)
            return nullptr;
        if (root->objectName() == objectName)
            return qobject_cast<T *>(root);
        return root->findChild<T *>(objectName);
    }
    QObject *rootObject() const;

    // Renders a frame and returns the window's content.
    QImage grab();
    // The colour at a point of a fresh grab.
    QColor pixel(int x, int y);
    // Writes a grab to the artifact folder under the given name; returns its path.
    QString saveGrab(const QString &name);
    void saveGrabIfFailed();

    static QString artifactDir();
    // URL of a file in tests/qml/data.
    static QUrl dataUrl(const QString &fileName);
    // The bytes of a file in tests/qml/data; empty when it cannot be read.
    static QByteArray readDataFile(const QString &fileName);

private:
    bool finishLoad();

    std::unique_ptr<QQuickView> m_view;
    QString m_errors;
};

#endif // QMLTESTVIEW_H
