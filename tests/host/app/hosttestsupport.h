#ifndef HOSTTESTSUPPORT_H
#define HOSTTESTSUPPORT_H

#include "messagebox.h"
#include "nestedloopwatcher.h"
#include "simulatorapplication.h"
#include "usersettings.h"
#include "windowtestmain.h"
#include "zguifixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>

// Shared pieces of the host window tests: a private per-user settings folder,
// recorded message boxes, GUI definition files made from fixtures and grabs
// kept when a test fails.
namespace HostTest {

// Every text the host's message box would have shown.
inline QStringList &messages()
{
    return WindowTest::messageBoxTexts();
}

inline void recordMessageBoxes()
{
    WindowTest::recordMessageBoxes();
}

// Writes the GUI definition file of an rcc image into dir.
inline QString writeGuiDefinition(const QString &rccFile, const QString &dir, const QString &name)
{
    QFile in(rccFile);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    return ZguiFixtures::writeFile(dir, name, ZguiFixtures::toGuiDefinition(in.readAll()));
}

#ifdef ZGUI_RCC
// A GUI definition file made by Qt's resource compiler in its current binary
// format from `files` (name -> content), each file with the modification
// time `time`, as a reproducible build gives them: the path of dir/name, or
// an empty string (with *error set) when it cannot be made.
inline QString makeGuiDefinition(const QString &dir, const QString &name, const QMap<QString, QByteArray> &files,
                                 const QDateTime &time, QString *error)
{
    const QDir sources(QDir(dir).filePath(name + QStringLiteral(".files")));
    if (!sources.mkpath(QStringLiteral(".")))
        return *error = QStringLiteral("cannot make ") + sources.path(), QString();
    QByteArray qrc = "<RCC><qresource prefix=\"/\">";
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(sources.filePath(it.key()));
        if (!sources.mkpath(QFileInfo(file.fileName()).path()) || !file.open(QIODevice::WriteOnly)
            || file.write(it.value()) != it.value().size())
            return *error = QStringLiteral("cannot write ") + file.fileName(), QString();
        file.close();
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(time, QFileDevice::FileModificationTime))
            return *error = QStringLiteral("cannot set the time of ") + file.fileName(), QString();
        qrc += "<file>" + it.key().toUtf8() + "</file>";
    }
    qrc += "</qresource></RCC>";
    QFile qrcFile(sources.filePath(QStringLiteral("app.qrc")));
    if (!qrcFile.open(QIODevice::WriteOnly) || qrcFile.write(qrc) != qrc.size())
        return *error = QStringLiteral("cannot write ") + qrcFile.fileName(), QString();
    qrcFile.close();
    const QString image = sources.filePath(QStringLiteral("app.rcc"));
    QProcess rcc;
    rcc.setWorkingDirectory(sources.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_RCC_SOURCE_DATE_OVERRIDE"));
    rcc.setProcessEnvironment(env);
    rcc.setProcessChannelMode(QProcess::MergedChannels);
    rcc.start(QStringLiteral(ZGUI_RCC), {QStringLiteral("--binary"), QStringLiteral("-o"), image, QStringLiteral("app.qrc")});
    if (!rcc.waitForFinished(60000) || rcc.exitStatus() != QProcess::NormalExit || rcc.exitCode() != 0)
        return *error = QStringLiteral("rcc failed: ") + QString::fromLocal8Bit(rcc.readAll()), QString();
    const QString zgui = writeGuiDefinition(image, dir, name);
    if (zgui.isEmpty())
        *error = QStringLiteral("cannot write ") + QDir(dir).filePath(name);
    return zgui;
}
#endif

// The item of that object name at or below item. Items made by views and
// repeaters are found through the visual tree only.
inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

inline QQuickItem *findItem(QQuickWindow *window, const QString &name)
{
    return window ? findItem(window->contentItem(), name) : nullptr;
}

// The scene point at the middle of an item.
inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Clicks the named item; a missing item closes the window instead, so that a
// waiting panel window is never left waiting.
inline bool clickItem(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = findItem(window, name);
    if (!item) {
        window->close();
        return false;
    }
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
    return true;
}

// Runs the action on the address pop-up of a panel window once it is shown.
template <class View>
void whenPopupShown(View *view, std::function<void(QQuickView *)> action)
{
    auto *timer = new QTimer(view);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, view, [view, timer, action] {
        QQuickView *popup = view->overridesPopup();
        if (!popup->isVisible() || !popup->rootObject())
            return;
        timer->stop();
        timer->deleteLater();
        action(popup);
    });
    timer->start();
}

// What the screen shows of the window: on an X server (Qt's xcb platform)
// the server's own pixels of it, offscreen what its backing store holds.
// (QQuickWindow::grabWindow() renders the scene again for the grab and so
// shows what the window should show, not what it does.)
inline QImage screenPixels(QWindow *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        return QImage();
    QImage image = screen->grabWindow(window->winId()).toImage();
    image.setDevicePixelRatio(1);
    return image.scaled(window->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Whether the address pop-up is drawn on the screen: its first address field
// white with the address in it, its OK button in the buttons' colour with its
// label. A window left black (or any other single colour) is not.
inline bool addressPopupDrawn(QQuickView *popup, QString *why)
{
    const QImage grab = screenPixels(popup).convertToFormat(QImage::Format_RGB32);
    QQuickItem *root = popup->rootObject();
    QQuickItem *field = root ? findItem(root, QStringLiteral("address0")) : nullptr;
    QQuickItem *ok = root ? findItem(root, QStringLiteral("confirmButton")) : nullptr;
    if (grab.isNull() || !field || !field->parentItem() || !ok) {
        *why = QStringLiteral("no picture, field or button");
        return false;
    }
    // The shares of an item's pixels that are near the colour, and dark.
    const auto shares = [&grab](QQuickItem *item, QColor colour, double *near, double *dark) {
        const QRect area = item->mapRectToScene(item->boundingRect()).toRect().adjusted(2, 2, -2, -2)
                               .intersected(grab.rect());
        int nearCount = 0;
        int darkCount = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = grab.pixelColor(x, y);
                if (qAbs(c.red() - colour.red()) < 24 && qAbs(c.green() - colour.green()) < 24
                    && qAbs(c.blue() - colour.blue()) < 24)
                    ++nearCount;
                if (c.lightness() < 100)
                    ++darkCount;
            }
        }
        const double total = std::max(1, area.width() * area.height());
        *near = nearCount / total;
        *dark = darkCount / total;
    };
    double fieldNear = 0, fieldDark = 0, okNear = 0, okDark = 0;
    shares(field->parentItem(), Qt::white, &fieldNear, &fieldDark);
    shares(ok, QColor(QStringLiteral("#e8eef4")), &okNear, &okDark);
    *why = QStringLiteral("field %1 white, %2 dark; button %3 light, %4 dark")
               .arg(fieldNear)
               .arg(fieldDark)
               .arg(okNear)
               .arg(okDark);
    return fieldNear > 0.5 && fieldDark > 0 && fieldDark < 0.5 && okNear > 0.5 && okDark > 0 && okDark < 0.5;
}

// Types the address over the selected first one and clicks OK, as a user
// would.
inline bool answerAddressPopup(QQuickView *popup, const QString &address)
{
    for (const QChar c : address)
        QTest::keyClick(popup, c.toLatin1());
    QQuickItem *root = popup->rootObject();
    QQuickItem *ok = root ? findItem(root, QStringLiteral("confirmButton")) : nullptr;
    if (!ok || !ok->isVisible())
        return false;
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, ok->mapToScene(ok->boundingRect().center()).toPoint());
    return true;
}

// Clicks the visible item of that name in the window, as a user would.
inline bool clickItem(QQuickWindow *window, QQuickItem *root, const QString &name)
{
    QQuickItem *target = findItem(root, name);
    if (!target || !target->isVisible()) {
        qWarning() << "no visible item" << name;
        return false;
    }
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(target));
    return true;
}

// Clicks the text field of that name and types the text with keys in place
// of what it held; true when the field then holds the text.
inline bool typeInto(QQuickWindow *window, QQuickItem *root, const QString &name, const QString &text)
{
    QQuickItem *target = findItem(root, name);
    if (!target || !clickItem(window, root, name))
        return false;
    if (!QTest::qWaitFor([target] { return target->hasActiveFocus(); }))
        return false;
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace);
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
    return target->property("text").toString() == text;
}

// Saves the grab under the test's build folder when the current test failed.
inline void keepGrabOnFailure(QQuickWindow *window, const QString &name)
{
    if (!window || !QTest::currentTestFailed())
        return;
    QDir().mkpath(QStringLiteral(GRAB_DIR));
    window->grabWindow().save(QStringLiteral(GRAB_DIR "/") + name + QStringLiteral(".png"));
}

} // namespace HostTest

// The per-user settings go to a folder of the test's own, set before the
// application object (and so the first QSettings) exists.
#define HOST_TEST_MAIN(TestClass)                                                                                    \
    ZARVEL_WINDOW_TEST_MAIN_WITH(TestClass, [] {                                                                     \
        WindowTest::MainOptions options;                                                                             \
        options.privateSettings = true;                                                                              \
        return options;                                                                                              \
    }())

#endif // HOSTTESTSUPPORT_H
