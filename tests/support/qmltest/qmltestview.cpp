/*
 * Puts QML from a URL or from text into a window and gives tests its pixels. Both ways of loading
 * end in finishLoad(), which shows the window and waits for its exposure, so grabs belong after a
 * successful load. A failed step leaves its reason in m_errors. Grabs are written as PNG files to
 * an artifact folder, and test data is found through dataUrl().
 */
#include "qmltestview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

QmlTestView::QmlTestView()
    : m_view(std::make_unique<QQuickView>())
{
#ifdef ZARVEL_QML_IMPORT_DIR
    // Also when a test runs by hand without QML_IMPORT_PATH.
    m_view->engine()->addImportPath(QStringLiteral(ZARVEL_QML_IMPORT_DIR));
#endif
    m_view->setResizeMode(QQuickView::SizeViewToRootObject);
}

QmlTestView::~QmlTestView() = default;

QQmlEngine *QmlTestView::engine() const
{
    return m_view->engine();
}

QQuickItem *QmlTestView::rootItem() const
{
    return m_view->rootObject();
}

QObject *QmlTestView::rootObject() const
{
    return m_view->rootObject();
}

bool QmlTestView::load(const QUrl &url)
{
    // finishLoad() looks at the status right away, so the URL should be one that loads
    // synchronously, such as a local file.
    m_view->setSource(url);
    return finishLoad();
}

bool QmlTestView::loadText(const QByteArray &qml, const QUrl &baseUrl)
{
    // QQuickView only loads URLs: build the component ourselves and hand over its object.
    QQmlComponent component(m_view->engine());
    // Relative URLs in the text resolve against this URL and error messages name it; no file is
    // read from it.
    component.setData(qml, baseUrl.isValid() ? baseUrl : QUrl(QStringLiteral("file:///qmltest/inline.qml")));
    if (component.isError()) {
        m_errors = component.errorString();
        return false;
    }
    QObject *object = component.create();
    if (!object) {
        m_errors = component.errorString();
        return false;
    }
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        // The object has no owner yet, so it is deleted here; an item is handed to the view below.
        delete object;
        m_errors = QStringLiteral("the root object is not an item");
        return false;
    }
    m_view->setContent(QUrl(), nullptr, item);
    return finishLoad();
}

bool QmlTestView::finishLoad()
{
    if (m_view->status() == QQuickView::Error) {
        QStringList texts;
        for (const QQmlError &error : m_view->errors())
            texts << error.toString();
        m_errors = texts.join(QLatin1Char('\n'));
        return false;
    }
    if (!m_view->rootObject()) {
        m_errors = QStringLiteral("no root object");
        return false;
    }
    // A root item without a size, such as a bare Item, would leave the window no area to show or
    // grab.
    if (m_view->width() <= 0 || m_view->height() <= 0)
        m_view->resize(200, 200);
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get(), 10000)) {
        m_errors = QStringLiteral("the window was never exposed");
        return false;
    }
    return true;
}

QImage QmlTestView::grab()
{
    return m_view->grabWindow();
}

QColor QmlTestView::pixel(int x, int y)
{
    // Each call renders a new grab; to check several points of one frame, call grab() once and
    // read the image.
    return grab().pixelColor(x, y);
}

QString QmlTestView::artifactDir()
{
#ifdef ZARVEL_QML_ARTIFACT_DIR
    const QString dir = QStringLiteral(ZARVEL_QML_ARTIFACT_DIR);
#else
    const QString dir = QDir::currentPath() + QStringLiteral("/artifacts");
#endif
    QDir().mkpath(dir);
    return dir;
}

QUrl QmlTestView::dataUrl(const QString &fileName)
{
#ifdef ZARVEL_QML_DATA_DIR
    return QUrl::fromLocalFile(QStringLiteral(ZARVEL_QML_DATA_DIR "/") + fileName);
#else
    return QUrl::fromLocalFile(fileName);
#endif
}

QByteArray QmlTestView::readDataFile(const QString &fileName)
{
    QFile file(dataUrl(fileName).toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString QmlTestView::saveGrab(const QString &name)
{
    QString safe = name;
    // Data row tags may hold characters unfit for a file name: "row:1/2" becomes "row_1_2". Names
    // that end up equal overwrite each other's file.
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    const QString path = artifactDir() + QLatin1Char('/') + safe + QStringLiteral(".png");
    grab().save(path);
    return path;
}

void QmlTestView::saveGrabIfFailed()
{
    // A window that was never exposed, for example after a failed load, has nothing to grab.
    if (!QTest::currentTestFailed() || !m_view->isExposed())
        return;
    QString name = QFileInfo(QString::fromLocal8Bit(QTest::currentAppName())).fileName() + QLatin1Char('-')
                   + QString::fromLatin1(QTest::currentTestFunction());
    // The tag is null for a test function without data rows; the name then ends with the function.
    if (QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag());
    qWarning("grab of the failed check: %s", qPrintable(saveGrab(name)));
}
