/*
 * Drives a real ApplicationView through loading, translation, scaling, input, address overrides
 * and failed loads. Before a test, init sets the shared view properties back to Tamber at scale
 * 1.0 and builds a new window. Afterwards cleanup destroys the window and clears the proxy
 * definitions, which would otherwise outlive it. Most tests write a small QML file into one shared
 * temporary folder, load it through startLocal or loadApplication, and then look at the content
 * item, the settings, the message log or the address that QZPellexProxy gives back. A test that
 * expects the address pop-up sets its answer with whenPopupShown before the load begins, because
 * startLocal waits up to 20 seconds for that answer.
 */
#include "application.h"
#include "applicationview.h"
#include "configurationview.h"
#include "declarativedevicelist.h"
#include "deviceitem.h"
#include "hosttestsupport.h"
#include "messagelog.h"
#include "remoteapplication.h"
#include "remotecontrolkmservice.h"
#include "settings.h"
#include "startup.h"
#include "viewproperties.h"

#include <qzpellexproxy.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QQmlContext>
#include <QQmlListReference>
#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <functional>

namespace {
using HostTest::centreOf;
using HostTest::clickItem;
using HostTest::findItem;
using HostTest::whenPopupShown;

// Creates the file or empties an existing one. Its folder must exist already, since QFile creates
// no folders. False means that the file could not be opened.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text);
    return true;
}

// The message log's lines from `firstRow` on, and whether one of them ends
// with `text`.
QStringList logLinesFrom(int firstRow)
{
    // The log is a singleton and init does not clear it, so lines of earlier tests are still
    // there. A caller takes rowCount() before the action and passes it here: with 7 rows before
    // and 9 after, rows 7 and 8 come back. Without new rows the list is empty.
    QStringList lines;
    MessageLog *log = MessageLog::instance();
    for (int row = firstRow; row < log->rowCount(); ++row)
        lines << log->index(row, 0).data().toString();
    return lines;
}

// Compares the end of a line, so whatever the log puts in front of the text does not matter. An
// empty list gives false.
bool anyLineEndsWith(const QStringList &lines, const QString &text)
{
    return std::any_of(lines.cbegin(), lines.cend(), [&text](const QString &line) { return line.endsWith(text); });
}

// A record that counts how often it was started and stopped.
class CountingApplication : public Application
{
public:
    using Application::Application;
    // The call is counted before it is passed on, so a start that fails in Application::start()
    // counts as well. The same holds for stop().
    bool start() override
    {
        ++starts;
        return Application::start();
    }
    bool stop() override
    {
        ++stops;
        return Application::stop();
    }
    int starts = 0;
    int stops = 0;
};

} // namespace

// Qt Test calls the private slots in the order they are declared. initTestCase runs once, init and
// cleanup run around every test function and around every row that a "_data" slot supplies. A test
// therefore starts with a new window, but with the files that earlier tests left in m_dir.
class tst_ApplicationView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void localQmlApplication();
    void guiDefinitionApplication();
    void translationChangedAtRunTime();
    void scaling();
    void panelChangeReloadsContent();
    void hardwareKey();
    void softKey();
    void windowDrag();
    void cursorNames_data();
    void cursorNames();
    void missingApplicationFile();
    void badGuiDefinitionFile();
    void applicationQuits();
    void overridesLocalhostOnControl();
    void overridesRemoteApplication();
    void overridesLocalApplicationConfirmed();
    void overridesSavedChoiceAndPlainAddress();
    void overridesCancelled();
    void overridesPopupClosed();
    void cancelledAddressStepIsFailedLoad_data();
    void cancelledAddressStepIsFailedLoad();
    void cancelledAddressStepStopsRunningApplication_data();
    void cancelledAddressStepStopsRunningApplication();
    void overridesClearedForNextApplication();
    void addressPopupFromCommandLine();
    void stoppedApplicationStaysStopped();
    void sameTimeGuiDefinitionsRunTheirOwnCode_data();
    void sameTimeGuiDefinitionsRunTheirOwnCode();
    void brokenPlatformEndsProgramOnceAnswered();

private:
    QString appFile(const QString &name, const QByteArray &qml);
    void startLocal(const QString &mainFile);
    QQuickItem *contentItem() const;
    // Made by init and destroyed by cleanup. Some tests replace it themselves when they need a
    // second window or other view properties.
    std::unique_ptr<ApplicationView> m_view;
    // One folder for the whole run. Ini files beside a main file stay too, so tests that load
    // main.qml share main.ini and must leave its language as they found it.
    QTemporaryDir m_dir;
};

void tst_ApplicationView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The tests below use Tamber's keys, styles and panels; without that platform they would fail
    // in less obvious places.
    QVERIFY(viewProperties()->hasPlatform(QStringLiteral("Tamber")));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("translations"))));
    // The translations folder has to be made first, because QFile::copy creates no folders. The
    // application runs from this copy, so the ini file written beside it lands in the temporary
    // folder and not in the source tree.
    QVERIFY(QFile::copy(QStringLiteral(PANELAPP_DIR "/translations/de.qm"), m_dir.filePath(QStringLiteral("translations/de.qm"))));
    QVERIFY(QFile::copy(QStringLiteral(PANELAPP_DIR "/main.qml"), m_dir.filePath(QStringLiteral("main.qml"))));
}

void tst_ApplicationView::init()
{
    HostTest::messages().clear();
    // viewProperties() is shared by the whole process, and some tests leave it on the "Wide"
    // panel. Setting the platform here brings back the default panel before the window is built.
    viewProperties()->setPlatform(QStringLiteral("Tamber"), QStringLiteral("Default"));
    // The limit of 2.0 leaves room for the factor 1.5 that scaling() asks for.
    viewProperties()->setMaxScale(2.0);
    viewProperties()->setScale(1.0);
    m_view = std::make_unique<ApplicationView>();
}

void tst_ApplicationView::cleanup()
{
    // The grab needs the window, so it comes before the reset.
    HostTest::keepGrabOnFailure(m_view.get(), QString::fromLatin1(QTest::currentTestFunction()));
    m_view.reset();
    QZPellexProxy::clearProxyDefinitions();
}

// Gives the full path of the written file, or an empty string when it could not be written. A name
// used twice overwrites the earlier file.
QString tst_ApplicationView::appFile(const QString &name, const QByteArray &qml)
{
    const QString path = m_dir.filePath(name);
    return writeFile(path, qml) ? path : QString();
}

// Loads a QML file much as a program start does: the three URLs are set first, then the panel is
// built and the viewer set up. For "/tmp/x/main.qml" the translations are looked for in
// "/tmp/x/translations", and the main and source URLs are the same file. The wait runs the event
// loop, which lets an answer set with whenPopupShown reach the pop-up.
void tst_ApplicationView::startLocal(const QString &mainFile)
{
    const QFileInfo info(mainFile);
    m_view->setMainUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    m_view->setTranslationsUrl(QUrl::fromLocalFile(info.absolutePath() + QStringLiteral("/translations")));
    m_view->setSourceUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    m_view->applyPanelChanges();
    m_view->setupViewer();
    // As the program starts: the application loads, and the panel shows,
    // once the address pop-up, if any, is answered.
    QVERIFY(QTest::qWaitFor([this] { return !m_view->isLoadingOverrides(); }, 20000));
    // After a cancelled address step the window stays hidden, which is what the tests of
    // cancelling look for.
    if (!m_view->overridesFailed())
        m_view->show();
}

QQuickItem *tst_ApplicationView::contentItem() const
{
    // Null has two meanings here: the panel has no loader, or its loader has no item, either not
    // yet or no longer. Callers poll for the item because loading may finish in a later turn of
    // the event loop.
    QQuickItem *loader = m_view->loader();
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

void tst_ApplicationView::localQmlApplication()
{
    startLocal(m_dir.filePath(QStringLiteral("main.qml")));
    QVERIFY(m_view->loader());
    QTRY_VERIFY(contentItem());
    QQuickItem *app = contentItem();
    QCOMPARE(app->property("applicationType").toString(), QStringLiteral("PanelHost"));
    QVERIFY(app->property("hasSettings").toBool());
    QVERIFY(app->property("hasTags").toBool());
    QVERIFY(app->property("hasViewer").toBool());
    QVERIFY(app->property("hasView").toBool());
    QVERIFY(app->property("hasStyle").toBool()); // Tamber has host styles
    QCOMPARE(app->property("greeting").toString(), QStringLiteral("Hello"));
    QCOMPARE(m_view->rootObject()->property("lockScreen").toBool(), false);

    // The application's ini file beside its main file, with the four defaults.
    QSettings ini(m_dir.filePath(QStringLiteral("main.ini")), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Translations/Current")).toString(), QStringLiteral("en"));
    QCOMPARE(ini.value(QStringLiteral("Tags/Current")).toString(), QStringLiteral("custom_tags.ini"));

    // The front panel around the application: green display, grey bezel.
    QTRY_VERIFY(m_view->isExposed());
    // grabWindow() gives device pixels. The size check makes sure that they match the window's own
    // units, so that item positions can be used as pixel positions below.
    const QImage grab = m_view->grabWindow();
    QCOMPARE(grab.size(), QSize(m_view->width(), m_view->height()));
    const QPoint screenCentre = centreOf(m_view->loader());
    QCOMPARE(QColor(grab.pixel(screenCentre.x() - 60, screenCentre.y() - 60)), QColor(QStringLiteral("#20a040")));
    // The display's green #20a040 is red 32, green 160 and blue 64. Its red and blue differ by
    // just 32 and would pass the grey test, so it is the bound of 120 on green that tells bezel
    // from display.
    const QColor bezel = grab.pixelColor(20, grab.height() / 2 + 40);
    QVERIFY2(bezel.alpha() == 255 && qAbs(bezel.red() - bezel.blue()) < 40 && bezel.green() < 120,
             qPrintable(bezel.name()));
}

void tst_ApplicationView::guiDefinitionApplication()
{
    const QString zgui = HostTest::writeGuiDefinition(QStringLiteral(PANELAPP_RCC), m_dir.path(), QStringLiteral("pump.test.zgui"));
    QVERIFY(!zgui.isEmpty());
    // The application asks for German: its translation from the resource loads.
    {
        // The ini file takes the name up to the first dot: "pump.test.zgui" reads "pump.ini", not
        // "pump.test.ini". The German greeting below shows that the value was found. The inner
        // scope makes QSettings write the file before the load.
        QSettings ini(m_dir.filePath(QStringLiteral("pump.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Translations/Current"), QStringLiteral("de"));
    }
    Application record(QStringLiteral("pump.test.zgui"), zgui);
    QSignalSpy statuses(m_view.get(), &ApplicationView::contentStatusChanged);
    // Unlike startLocal, this takes the path through an Application record, and the main URL
    // becomes a resource URL once the definition file is read.
    QVERIFY(m_view->loadApplication(&record));
    m_view->show();
    QCOMPARE(m_view->rootObject()->property("loadMsg").toString(), QStringLiteral("Waiting for interface definitions"));
    QTRY_VERIFY(contentItem());
    QCOMPARE(m_view->mainUrl(), QUrl(QStringLiteral("qrc:/main.qml")));
    QCOMPARE(contentItem()->property("greeting").toString(), QStringLiteral("Hallo"));
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("pump.ini"))));
    QCOMPARE(HostTest::messages(), QStringList());
    // The default locale belongs to the process and not to the window, so it is put back to
    // English for the tests that follow.
    QLocale::setDefault(QLocale(QStringLiteral("en")));
}

void tst_ApplicationView::translationChangedAtRunTime()
{
    startLocal(m_dir.filePath(QStringLiteral("main.qml")));
    QTRY_VERIFY(contentItem());
    QCOMPARE(contentItem()->property("greeting").toString(), QStringLiteral("Hello"));
    // The value is written before the signal is emitted, so that it is in place when the view
    // reacts. The same running item must then change its text.
    m_view->settings()->setValue(QStringLiteral("Translations/Current"), QStringLiteral("de"));
    Q_EMIT m_view->settings()->translationChanged();
    QTRY_COMPARE(contentItem()->property("greeting").toString(), QStringLiteral("Hallo"));
    // Going back checks the other direction and also leaves the shared main.ini in English, on
    // which other tests of main.qml rely.
    m_view->settings()->setValue(QStringLiteral("Translations/Current"), QStringLiteral("en"));
    Q_EMIT m_view->settings()->translationChanged();
    QTRY_COMPARE(contentItem()->property("greeting").toString(), QStringLiteral("Hello"));
}

void tst_ApplicationView::scaling()
{
    startLocal(m_dir.filePath(QStringLiteral("main.qml")));
    QTRY_VERIFY(contentItem());
    const QSize base = m_view->baseSize();
    QVERIFY(base.width() > 100 && base.height() > 100);
    QCOMPARE(m_view->size(), base);
    m_view->setScale(1.5);
    // The size is cut to whole pixels, not rounded: a base width of 801 would give 1201.5 and so
    // 1201.
    QCOMPARE(m_view->size(), QSize(int(base.width() * 1.5), int(base.height() * 1.5)));
    // The same factor again must change nothing, because a scale applies to the base size and not
    // to the current one. A base width of 800 stays at 1200 and does not grow to 1800.
    m_view->setScale(1.5);
    QCOMPARE(m_view->size(), QSize(int(base.width() * 1.5), int(base.height() * 1.5)));
    // The drawn panel grows with the window: the display's centre moves.
    QTRY_VERIFY(m_view->isExposed());
    const QImage grab = m_view->grabWindow();
    QCOMPARE(grab.size(), m_view->size());
    // centreOf gives the position in unscaled units here, so it is multiplied by the factor to
    // find the pixel in the grab. A display centre at (200, 120) is looked for at (300, 180).
    const QPoint centre = centreOf(m_view->loader());
    const QPoint scaled(int(centre.x() * 1.5), int(centre.y() * 1.5));
    QCOMPARE(QColor(grab.pixel(scaled)), QColor(QStringLiteral("#20a040")));
    // Refused values leave the window alone.
    m_view->setScale(0);
    m_view->setScale(-1);
    // NaN needs its own case: every ordered comparison with it is false, so a plain "not above
    // zero" test written as scale <= 0 would let it through.
    m_view->setScale(qQNaN());
    QCOMPARE(m_view->currentScale(), 1.5);
}

void tst_ApplicationView::panelChangeReloadsContent()
{
    startLocal(m_dir.filePath(QStringLiteral("main.qml")));
    QTRY_VERIFY(contentItem());
    const QSize before = m_view->baseSize();
    // Choosing the panel does not rebuild the window by itself; applyChanges() below does. The old
    // item is noted between the two, while it still exists.
    viewProperties()->setPanel(QStringLiteral("Wide"));
    // A QPointer turns null when the old item is deleted. If the new item happened to get the same
    // memory address, a plain pointer would still compare equal and the wait below would not end.
    QPointer<QQuickItem> oldContent = contentItem();
    viewProperties()->applyChanges();
    QVERIFY(m_view->rootObject());
    QTRY_VERIFY(contentItem() && contentItem() != oldContent);
    QTRY_COMPARE(m_view->rootObject()->property("lockScreen").toBool(), false);
    QVERIFY(m_view->baseSize().width() > before.width());
    QCOMPARE(contentItem()->property("applicationType").toString(), QStringLiteral("PanelHost"));
}

void tst_ApplicationView::hardwareKey()
{
    startLocal(m_dir.filePath(QStringLiteral("main.qml")));
    QTRY_VERIFY(contentItem());
    QTRY_VERIFY(m_view->isExposed());
    QQuickItem *key = findItem(m_view.get(), QStringLiteral("hardwareKey0"));
    QVERIFY(key);
    // Key events go to the item with the focus, so the application must have it before the panel
    // key is pressed.
    contentItem()->forceActiveFocus();
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, centreOf(key));
    // The first key event has to arrive with the press itself, so there is no waiting here.
    // value(0) on an empty list gives an invalid value, which reads as 0 and fails the comparison
    // instead of stopping the program.
    QCOMPARE(contentItem()->property("keys").toList().value(0).toInt(), int(Qt::Key_Escape));
    // Held: the key repeats every half second.
    QTRY_VERIFY_WITH_TIMEOUT(contentItem()->property("keys").toList().size() >= 2, 5000);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, centreOf(key));
    // No repeat after the release: the repeat timer has stopped.
    const auto *repeat = key->findChild<QTimer *>(QStringLiteral("repeatTimer"));
    QVERIFY(repeat);
    QVERIFY(!repeat->isActive());
    QCOMPARE(key->property("press").toBool(), false);
}

void tst_ApplicationView::softKey()
{
    startLocal(m_dir.filePath(QStringLiteral("main.qml")));
    QTRY_VERIFY(contentItem());
    QTRY_VERIFY(m_view->isExposed());
    QQuickItem *key = findItem(m_view.get(), QStringLiteral("softKey0"));
    QVERIFY(key);
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, centreOf(key));
    // A soft key reaches the application as a press on its display. The coordinates checked next
    // are those the application received, not the place of the key on the panel where the mouse
    // was.
    QTRY_COMPARE(contentItem()->property("presses").toInt(), 1);
    QCOMPARE(contentItem()->property("lastPressX").toInt(), 12);
    QCOMPARE(contentItem()->property("lastPressY").toInt(), 30);
    // findChildren goes through the whole tree below the key, and value(1) takes the second item
    // found, or null when there are fewer. A change in how the key is built can move the button to
    // another index.
    QQuickItem *button = key->findChildren<QQuickItem *>().value(1);
    QVERIFY(button && button->property("press").toBool());
    // Released near the window's corner, not over the centre of the key: the button must come up
    // wherever the mouse is let go.
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_VERIFY(!button->property("press").toBool());
}

void tst_ApplicationView::windowDrag()
{
    startLocal(m_dir.filePath(QStringLiteral("main.qml")));
    QTRY_VERIFY(contentItem());
    QTRY_VERIFY(m_view->isExposed());
    m_view->setPosition(100, 100);
    // Read back instead of assumed to be (100, 100), since the window system may place a window
    // elsewhere.
    const QPoint start = m_view->position();
    // The bezel takes no mouse: a press there drags the window.
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(30, m_view->height() - 15));
    // From (30, height - 15) to (60, height - 5) is a move by 30 and 10, and the window must
    // follow by just that much.
    QTest::mouseMove(m_view.get(), QPoint(60, m_view->height() - 5));
    QTRY_COMPARE(m_view->position(), start + QPoint(30, 10));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(60, m_view->height() - 5));
}

void tst_ApplicationView::cursorNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("shape");
    QTest::newRow("pointing") << QStringLiteral("PointingHandCursor") << int(Qt::PointingHandCursor);
    QTest::newRow("open") << QStringLiteral("OpenHandCursor") << int(Qt::OpenHandCursor);
    QTest::newRow("closed") << QStringLiteral("ClosedHandCursor") << int(Qt::ClosedHandCursor);
    QTest::newRow("ibeam") << QStringLiteral("IBeamCursor") << int(Qt::IBeamCursor);
    QTest::newRow("blank") << QStringLiteral("BlankCursor") << int(Qt::BlankCursor);
    // A name that is not known gives the arrow.
    QTest::newRow("unknown") << QStringLiteral("Wait") << int(Qt::ArrowCursor);
}

void tst_ApplicationView::cursorNames()
{
    QFETCH(QString, name);
    QFETCH(int, shape);
    // Setting another cursor first shows that the name really took effect. The unknown name would
    // otherwise pass without doing anything, because a new window has the arrow already.
    m_view->setMouseCursor(QStringLiteral("BlankCursor"));
    m_view->setMouseCursor(name);
    QCOMPARE(int(m_view->cursor().shape()), shape);
}

void tst_ApplicationView::missingApplicationFile()
{
    QSignalSpy enter(m_view.get(), &ApplicationView::enterConfiguration);
    QSignalSpy logged(MessageLog::instance(), &QAbstractItemModel::rowsInserted);
    Application record(QStringLiteral("gone.zgui"), m_dir.filePath(QStringLiteral("gone.zgui")));
    // A missing file does not make loadApplication return false. The failure shows as a single
    // enterConfiguration signal with false as its argument, and the panel window stays hidden.
    QVERIFY(m_view->loadApplication(&record));
    QCOMPARE(enter.size(), 1);
    QCOMPARE(enter.first().first().toBool(), false);
    QVERIFY(!m_view->isVisible());
}

void tst_ApplicationView::badGuiDefinitionFile()
{
    const QString bad = appFile(QStringLiteral("broken.zgui"), "not a GUI definition");
    Application record(QStringLiteral("broken.zgui"), bad);
    // Connected before the load, so that no status change is missed.
    QSignalSpy statuses(m_view.get(), &ApplicationView::contentStatusChanged);
    QVERIFY(m_view->loadApplication(&record));
    // Both messages must come, in this order, even though loadApplication returned true.
    QCOMPARE(HostTest::messages(),
             (QStringList{QStringLiteral("Error reading GUI definition file."), QStringLiteral("GUI Definition file corrupted.")}));
    QCOMPARE(m_view->rootObject()->property("loadMsg").toString(), QStringLiteral("Error Loading GUI application"));
    // The loader fails on the missing main file and is emptied.
    QTRY_VERIFY(!statuses.isEmpty());
    QCOMPARE(statuses.last().first().toInt(), 3);
    QVERIFY(!contentItem());
    QCOMPARE(m_view->loader()->property("source").toUrl(), QUrl());
}

void tst_ApplicationView::applicationQuits()
{
    const QString main = appFile(QStringLiteral("quitting.qml"),
                                 "import QtQuick 2.15\nItem { Timer { interval: 10; running: true; onTriggered: Qt.quit() } }\n");
    // Connected before the start, because the application quits 10 ms after it is loaded, as soon
    // as the event loop runs.
    QSignalSpy deleted(m_view.get(), &ApplicationView::applicationDeleted);
    startLocal(main);
    QVERIFY(m_view->isVisible());
    QTRY_COMPARE(deleted.size(), 1);
    // Quitting the application hides the panel and empties its loader; the test program itself
    // goes on.
    QVERIFY(!m_view->isVisible());
    QVERIFY(!contentItem());
}

void tst_ApplicationView::overridesLocalhostOnControl()
{
    const QString main = appFile(QStringLiteral("remote.qml"),
        "Application { devices: [ Device { name: \"Pump\"; connection: PellexTcp { ip: \"127.0.0.1\" } },\n"
        "  Device { name: \"Valve\"; connection: PellexTcp { ip: \"10.14.2.50\" } } ] }\n");
    m_view->setControl(QStringLiteral("010.014.002.050"), QStringLiteral("pump"));
    QSignalSpy logged(MessageLog::instance(), &QAbstractItemModel::rowsInserted);
    // No answer is set for a pop-up. If one did open, startLocal would wait its 20 seconds and
    // then fail.
    startLocal(main);
    QVERIFY(!m_view->overridesFailed());
    QVERIFY(!m_view->overridesPopup()->isVisible());
    // Padded key forms, plain decimal targets.
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("127.0.0.1")), QStringLiteral("10.14.2.50"));
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("10.14.2.50")), QStringLiteral("10.14.2.50"));
    // The whole log is searched, since other lines may come after this one.
    bool found = false;
    for (int row = 0; row < MessageLog::instance()->rowCount(); ++row)
        found = found || MessageLog::instance()->index(row, 0).data().toString().contains(
                             QStringLiteral("Overriding Pump device IP (127.0.0.1) with control IP (010.014.002.050)"));
    QVERIFY(found);
    // The choices are stored per control and application.
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Overrides/010.014.002.050/pump/Pump/127.000.000.001")).toString(),
             QStringLiteral("010.014.002.050"));
}

void tst_ApplicationView::overridesRemoteApplication()
{
    // An application that came from a control: its devices at 127.0.0.1 go
    // to the control, without asking.
    const QString main = appFile(QStringLiteral("fromcontrol.qml"),
        "Application { devices: [ Device { name: \"Pump\"; connection: PellexTcp { ip: \"127.0.0.1\" } } ] }\n");
    RemoteControlKMServiceNonCyberSecure control(QStringLiteral("10.14.2.50"));
    // The record must point back to its control: the load takes the control's address and the
    // application's name from there, where other tests give them with setControl.
    RemoteApplication *application = control.addApplication(new RemoteApplication(QStringLiteral("station"), main));
    QVERIFY(application && application->control() == &control);
    QVERIFY(m_view->loadApplication(application));
    QCOMPARE(m_view->controlIp(), QStringLiteral("010.014.002.050"));
    QCOMPARE(m_view->applicationName(), QStringLiteral("station"));
    QVERIFY(!m_view->overridesFailed());
    QVERIFY(!m_view->overridesPopup()->isVisible());
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("127.0.0.1")), QStringLiteral("10.14.2.50"));
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Overrides/010.014.002.050/station/Pump/127.000.000.001")).toString(),
             QStringLiteral("010.014.002.050"));
}

void tst_ApplicationView::overridesLocalApplicationConfirmed()
{
    // A redundant connection has two addresses but is one device, so both appear in row 0 of the
    // model, as DevNewIP and DevNewIP2.
    const QString main = appFile(QStringLiteral("local.qml"),
        "Application { devices: [ Device { name: \"Pump\"; connection: RedundantConnection { connections: [\n"
        "  PellexTcp { ip: \"10.0.0.1\" }, PellexTcp { ip: \"10.0.0.2\" } ] } } ] }\n");
    QStringList shown;
    // The handler runs inside startLocal, while that waits for the answer, and fills shown through
    // the reference. That is why shown is compared after the start.
    whenPopupShown(m_view.get(), [&shown](QQuickView *popup) {
        auto *model = qobject_cast<DeclarativeDeviceList *>(popup->rootObject()->property("model").value<QObject *>());
        shown << model->data(0, DeclarativeDeviceList::DevNewIP).toString()
              << model->data(0, DeclarativeDeviceList::DevNewIP2).toString();
        // The first address is selected: typing replaces it.
        QQuickItem *address = findItem(popup, QStringLiteral("address0"));
        // Becomes "1" when the field has the focus and "0" when it has not or was not found.
        shown << QString::number(address && address->hasActiveFocus());
        // Going over a QByteArray gives just the 11 typed characters. A plain string literal would
        // also give its closing null character as a key.
        for (const char c : QByteArray("192.168.1.5"))
            QTest::keyClick(popup, c);
        clickItem(popup, QStringLiteral("confirmButton"));
    });
    startLocal(main);
    QCOMPARE(shown, (QStringList{QStringLiteral("010.000.000.001"), QStringLiteral("010.000.000.002"), QStringLiteral("1")}));
    QVERIFY(!m_view->overridesFailed());
    QVERIFY(!m_view->overridesPopup()->isVisible());
    QCOMPARE(m_view->overridesModel()->devices().first()->newIp(0), QStringLiteral("192.168.001.005"));
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("10.0.0.1")), QStringLiteral("192.168.1.5"));
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("10.0.0.2")), QStringLiteral("10.0.0.2"));
    // A local application stores nothing.
    QSettings settings;
    // Other tests may have left an "Overrides" group in the same settings, so the group being
    // there is no failure as long as this device has no entry in it.
    QVERIFY(!settings.childGroups().contains(QStringLiteral("Overrides"))
            || settings.value(QStringLiteral("Overrides//Pump/010.000.000.001")).isNull());
}

void tst_ApplicationView::overridesSavedChoiceAndPlainAddress()
{
    const QString main = appFile(QStringLiteral("saved.qml"),
        "Application { devices: [ Device { name: \"Pump\"; connection: PellexTcp { ip: \"10.0.0.1\" } } ] }\n");
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Overrides/010.000.000.009/saved/Pump/010.000.000.001"), QStringLiteral("127.000.000.010"));
    }
    m_view->setControl(QStringLiteral("010.000.000.009"), QStringLiteral("saved"));
    QString offered;
    whenPopupShown(m_view.get(), [&offered](QQuickView *popup) {
        auto *model = qobject_cast<DeclarativeDeviceList *>(popup->rootObject()->property("model").value<QObject *>());
        offered = model->data(0, DeclarativeDeviceList::DevNewIP).toString();
        clickItem(popup, QStringLiteral("confirmButton"));
    });
    startLocal(main);
    // The saved choice is applied, the pop-up still asks for confirmation.
    QCOMPARE(offered, QStringLiteral("127.000.000.010"));
    // Connected in decimal: 127.0.0.10, never the octal reading 127.0.0.8.
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("10.0.0.1")), QStringLiteral("127.0.0.10"));
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Overrides/010.000.000.009/saved/Pump/010.000.000.001")).toString(),
             QStringLiteral("127.000.000.010"));
}

void tst_ApplicationView::overridesCancelled()
{
    const QString main = appFile(QStringLiteral("cancel.qml"),
        "Application { devices: [ Device { name: \"Pump\"; connection: PellexTcp { ip: \"10.0.0.1\" } } ] }\n");
    QSignalSpy enter(m_view.get(), &ApplicationView::enterConfiguration);
    whenPopupShown(m_view.get(), [](QQuickView *popup) { clickItem(popup, QStringLiteral("cancelButton")); });
    startLocal(main);
    QVERIFY(m_view->overridesFailed());
    // The cancel is reported once, as for a file that is missing.
    QCOMPARE(enter.size(), 1);
    // An empty answer means that the proxy has no entry for the address. After a confirmed step
    // even an unchanged address would map to itself.
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("10.0.0.1")), QString());
    QCOMPARE(m_view->loader()->property("source").toUrl(), QUrl());
}

void tst_ApplicationView::overridesPopupClosed()
{
    const QString main = appFile(QStringLiteral("closed.qml"),
        "Application { devices: [ Device { name: \"Pump\"; connection: PellexTcp { ip: \"10.0.0.1\" } } ] }\n");
    // Closing the pop-up window (not through its buttons) ends the wait.
    whenPopupShown(m_view.get(), [](QQuickView *popup) { popup->close(); });
    startLocal(main);
    // Closing the window counts as a cancel, not as a silent yes to the addresses offered.
    QVERIFY(m_view->overridesFailed());
    QVERIFY(!m_view->isLoadingOverrides());
    // Escape in the pop-up cancels as well.
    m_view->close();
    whenPopupShown(m_view.get(), [](QQuickView *popup) { QTest::keyClick(popup, Qt::Key_Escape); });
    startLocal(main);
    QVERIFY(m_view->overridesFailed());
}

// The configuration window runs an application whose address step the user
// cancels: the load failed, and nothing counts as running.
void tst_ApplicationView::cancelledAddressStepIsFailedLoad_data()
{
    // The two columns give four rows: both ways to cancel, each with and without an application
    // that is running already.
    QTest::addColumn<bool>("closeWindow");
    QTest::addColumn<bool>("replacing");
    QTest::newRow("cancel button") << false << false;
    QTest::newRow("pop-up window closed") << true << false;
    QTest::newRow("cancel button, replacing a running application") << false << true;
    QTest::newRow("pop-up window closed, replacing a running application") << true << true;
}

void tst_ApplicationView::cancelledAddressStepIsFailedLoad()
{
    QFETCH(bool, closeWindow);
    QFETCH(bool, replacing);
    const QString main = appFile(QStringLiteral("cancelrun.qml"),
        "Application { devices: [ Device { name: \"Pump\"; connection: PellexTcp { ip: \"10.0.0.1\" } } ] }\n");
    ConfigurationView configuration;
    // The two windows are linked in both directions: the configuration window starts loads in the
    // panel window, and the panel window reports back when one fails.
    configuration.setApplicationView(m_view.get());
    m_view->setConfigurationView(&configuration);
    configuration.show();
    // An application that runs first, with no address step, when this run
    // replaces one.
    CountingApplication first(QStringLiteral("firstrun"), m_dir.filePath(QStringLiteral("main.qml")));
    // main.qml names no device, so this run needs no answer and its content can be waited for at
    // once.
    if (replacing) {
        QVERIFY(configuration.runApplication(&first));
        QCOMPARE(configuration.runningApplication(), &first);
        QTRY_VERIFY(contentItem());
    }
    CountingApplication application(QStringLiteral("cancelrun"), main);
    // Made after the first run, so it counts this run alone. The running application changes to
    // this one and then to none, which makes two changes whether or not another application ran
    // before.
    QSignalSpy running(&configuration, &ConfigurationView::runningApplicationChanged);
    whenPopupShown(m_view.get(), [closeWindow](QQuickView *popup) {
        if (closeWindow)
            popup->close();
        else
            clickItem(popup, QStringLiteral("cancelButton"));
    });
    // Taken before the run, so that the log lines of the first application are left out.
    const int firstRow = MessageLog::instance()->rowCount();
    // The run goes on while the pop-up asks; the cancel ends it.
    QVERIFY(configuration.runApplication(&application));
    // The pop-up is answered while this waits. The running application is then waited for
    // separately, because the window may hear of the failure a little later.
    QTRY_VERIFY(!m_view->isLoadingOverrides());
    QVERIFY(m_view->overridesFailed());
    QTRY_VERIFY(!configuration.runningApplication());
    // The application that ran before is stopped and no longer shown as
    // running; the one that failed to load is started and stopped again.
    QCOMPARE(running.size(), 2);
    QCOMPARE(first.stops, replacing ? 1 : 0);
    QCOMPARE(application.starts, 1);
    QCOMPARE(application.stops, 1);
    const QStringList logged = logLinesFrom(firstRow);
    QVERIFY2(anyLineEndsWith(logged, QStringLiteral("Application definition not loaded")), qPrintable(logged.join('\n')));
    // The failure line does not end with this text, because of the "not" in the middle, so the two
    // checks do not disturb each other.
    QVERIFY(!anyLineEndsWith(logged, QStringLiteral("Application definition loaded")));
    // The configuration window stays up, the panel window does not show.
    QTRY_VERIFY(configuration.isVisible());
    QVERIFY(!m_view->isVisible());
    QVERIFY(!m_view->overridesPopup()->isVisible());
    QCOMPARE(m_view->loader()->property("source").toUrl(), QUrl());
    QVERIFY(!contentItem());
    // Nothing later brings either back as running.
    QCoreApplication::processEvents();
    // Checked again after a turn of the event loop, because a queued call could still change the
    // running application or stop a record a second time.
    QVERIFY(!configuration.runningApplication());
    QCOMPARE(first.stops, replacing ? 1 : 0);
    QCOMPARE(application.stops, 1);
    // It can be run again once the address is confirmed.
    whenPopupShown(m_view.get(), [](QQuickView *popup) { clickItem(popup, QStringLiteral("confirmButton")); });
    // The same record is used again: a failed load must not leave it or the view in a state that
    // prevents a new run.
    QVERIFY(configuration.runApplication(&application));
    QCOMPARE(configuration.runningApplication(), &application);
    QTRY_VERIFY(!m_view->isLoadingOverrides());
    QVERIFY(!m_view->overridesFailed());
    QVERIFY(configuration.stopApplication());
    // The configuration window is local to this test and goes before m_view, which cleanup
    // destroys. Without this the view would keep a pointer to a window that no longer exists.
    m_view->setConfigurationView(nullptr);
}

void tst_ApplicationView::cancelledAddressStepStopsRunningApplication_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("cancel button") << false;
    QTest::newRow("pop-up window closed") << true;
}

// A panel change while an application runs loads it again and asks for its
// addresses again; cancelling that ends the running application as a failed
// load does.
void tst_ApplicationView::cancelledAddressStepStopsRunningApplication()
{
    QFETCH(bool, closeWindow);
    // An application that loads with its device list: the types it names
    // are files beside it.
    const QString folder = m_dir.filePath(QStringLiteral("withdevices"));
    // QML finds types by file name in the folder of the main file. A folder of its own keeps
    // Application, Device and PellexTcp from becoming types for the other main files in m_dir.
    QVERIFY(QDir().mkpath(folder));
    // The types need just enough to make the main file load: a list called devices here, name and
    // connection in Device, and ip in PellexTcp.
    QVERIFY(writeFile(folder + QStringLiteral("/Application.qml"),
                      "import QtQuick 2.15\nRectangle { property list<QtObject> devices; width: 200; height: 100;"
                      " color: \"#20a040\" }\n"));
    QVERIFY(writeFile(folder + QStringLiteral("/Device.qml"),
                      "import QtQml 2.15\nQtObject { property string name; property QtObject connection }\n"));
    QVERIFY(writeFile(folder + QStringLiteral("/PellexTcp.qml"), "import QtQml 2.15\nQtObject { property string ip }\n"));
    const QString main = folder + QStringLiteral("/main.qml");
    QVERIFY(writeFile(main, "Application { devices: [ Device { name: \"Pump\"; connection: PellexTcp { ip: \"10.0.0.1\" } } ] }\n"));

    ConfigurationView configuration;
    configuration.setApplicationView(m_view.get());
    m_view->setConfigurationView(&configuration);
    CountingApplication application(QStringLiteral("withdevices"), main);
    // The first address step is confirmed, so that an application is really running, with an
    // override in place, before the panel changes.
    whenPopupShown(m_view.get(), [](QQuickView *popup) { clickItem(popup, QStringLiteral("confirmButton")); });
    QVERIFY(configuration.runApplication(&application));
    QCOMPARE(configuration.runningApplication(), &application);
    QTRY_VERIFY(contentItem());
    // Shows that the application loaded together with its device, so the reload below has an
    // address to ask about.
    QCOMPARE(QQmlListReference(contentItem(), "devices").count(), 1);
    QTRY_VERIFY(!configuration.isVisible());

    // Made once the application runs, so the one change expected below is the one from running to
    // none.
    QSignalSpy running(&configuration, &ConfigurationView::runningApplicationChanged);
    const int firstRow = MessageLog::instance()->rowCount();
    // Proof that the panel change opened the pop-up again. It has to be waited for first: before
    // the reload begins, isLoadingOverrides() is false as well, and the next wait would end too
    // early.
    bool asked = false;
    whenPopupShown(m_view.get(), [closeWindow, &asked](QQuickView *popup) {
        asked = true;
        if (closeWindow)
            popup->close();
        else
            clickItem(popup, QStringLiteral("cancelButton"));
    });
    viewProperties()->setPanel(QStringLiteral("Wide"));
    viewProperties()->applyChanges();
    QTRY_VERIFY(asked);
    QTRY_VERIFY(!m_view->isLoadingOverrides());
    QVERIFY(m_view->overridesFailed());
    QTRY_VERIFY(!configuration.runningApplication());
    QCOMPARE(running.size(), 1);
    // A reload after a panel change is not a new start, so the count stays at 1 while the cancel
    // adds the one stop.
    QCOMPARE(application.starts, 1);
    QCOMPARE(application.stops, 1);
    const QStringList logged = logLinesFrom(firstRow);
    QVERIFY2(anyLineEndsWith(logged, QStringLiteral("Application definition not loaded")), qPrintable(logged.join('\n')));
    // The configuration window comes up; the panel shows nothing.
    QTRY_VERIFY(configuration.isVisible());
    QVERIFY(!m_view->isVisible());
    QVERIFY(!m_view->overridesPopup()->isVisible());
    QVERIFY(!contentItem());
    // The first run had defined an override for this address when it was confirmed. The cancel
    // must take that away too, and not just leave the new one out.
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("10.0.0.1")), QString());
    m_view->setConfigurationView(nullptr);
}

void tst_ApplicationView::overridesClearedForNextApplication()
{
    const QString first = appFile(QStringLiteral("first.qml"),
        "Application { devices: [ Device { name: \"Pump\"; connection: PellexTcp { ip: \"127.0.0.1\" } } ] }\n");
    m_view->setControl(QStringLiteral("010.000.000.005"), QStringLiteral("first"));
    startLocal(first);
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("127.0.0.1")), QStringLiteral("10.0.0.5"));
    // The next application names no device: nothing of the first one applies.
    m_view->setControl(QString(), QStringLiteral("second"));
    startLocal(m_dir.filePath(QStringLiteral("main.qml")));
    // cleanup has not run between the two loads, so the empty answer must come from the second
    // load itself.
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("127.0.0.1")), QString());
}

// A panel change after the application stopped shows the new panel empty: the
// stopped application does not load again.
void tst_ApplicationView::stoppedApplicationStaysStopped()
{
    ConfigurationView configuration;
    configuration.setApplicationView(m_view.get());
    m_view->setConfigurationView(&configuration);
    CountingApplication application(QStringLiteral("stopped"), m_dir.filePath(QStringLiteral("main.qml")));
    QVERIFY(configuration.runApplication(&application));
    QTRY_VERIFY(contentItem());
    // Stopped through the configuration window, after which the view still exists but has no
    // application to go back to.
    QVERIFY(configuration.stopApplication());
    QTRY_VERIFY(!contentItem());
    viewProperties()->setPanel(QStringLiteral("Wide"));
    viewProperties()->applyChanges();
    // Gives a reload that the panel change might have queued the chance to run; otherwise the
    // checks below could pass too early.
    QCoreApplication::processEvents();
    QVERIFY(!contentItem());
    QCOMPARE(m_view->loader()->property("source").toUrl(), QUrl());
    QVERIFY(!m_view->isVisible());
    QCOMPARE(application.starts, 1);
    m_view->setConfigurationView(nullptr);
}

HOST_TEST_MAIN(tst_ApplicationView)
// "ostrand -z" of a GUI definition file whose device has a plain address: the
// start returns with the pop-up open and drawn; the application loads once
// the user has typed an address and clicked OK, and no nested loop ran
// meanwhile.
void tst_ApplicationView::addressPopupFromCommandLine()
{
    const QString zgui =
        HostTest::writeGuiDefinition(QStringLiteral(ADDRESSAPP_RCC), m_dir.path(), QStringLiteral("address.zgui"));
    QVERIFY(!zgui.isEmpty());
    StartupPlan plan;
    // 0 stands for arguments that were accepted. The plan then holds the URLs that the view needs
    // in the same order as in startLocal.
    QCOMPARE(parseStartup({QStringLiteral("ostrand"), QStringLiteral("-z"), zgui}, &plan), 0);
    QCOMPARE(int(plan.mode), int(StartupPlan::RunApplication));
    m_view->setMainUrl(plan.mainUrl);
    m_view->setTranslationsUrl(plan.translationsUrl);
    m_view->setSourceUrl(plan.sourceUrl);
    m_view->applyPanelChanges();
    // Set up before setupViewer, so that the whole time during which the pop-up asks is watched.
    // The condition limits the watch to that time.
    NestedLoopWatcher watch([this] { return m_view->isLoadingOverrides(); });
    m_view->setupViewer();
    // Checked with no event loop in between: setupViewer must have returned while the question is
    // still open.
    QVERIFY(m_view->isLoadingOverrides());
    QQuickView *popup = m_view->overridesPopup();
    // The window has to be on screen before its drawing can be looked at. The text in why then
    // says what was missing if the wait runs out.
    QTRY_VERIFY(popup->isExposed());
    QString why;
    QTRY_VERIFY2(HostTest::addressPopupDrawn(popup, &why), qPrintable(why));
    // As long as the address is open, nothing of the application may be loaded, since it could
    // connect to the wrong device.
    QVERIFY(!contentItem());
    QVERIFY(HostTest::answerAddressPopup(popup, QStringLiteral("192.168.1.5")));
    QTRY_VERIFY(contentItem());
    QCOMPARE(contentItem()->objectName(), QStringLiteral("addressApplication"));
    QVERIFY(!m_view->overridesFailed());
    QVERIFY(!popup->isVisible());
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("10.0.0.1")), QStringLiteral("192.168.1.5"));
    // The watcher must have seen at least one turn of the event loop. With none, the count of 0
    // nested loops below would prove nothing.
    QVERIFY(watch.turns() > 0);
    QVERIFY2(watch.nested() == 0, qPrintable(watch.report()));
}

namespace {
// A GUI application that names itself in every file of its own: its main
// file, a type beside it, a page loaded by its absolute "qrc:/" URL and a
// script. Each file of every such application has the same time.
QString makeNamedApplication(const QString &dir, const QString &name, QString *error)
{
    // The name goes into every file: with "a" the item is "APP-a", and its parts answer "other-a",
    // "code-a" and "page-a". If one file came from another application, that part would show it.
    // The property ready turns true once the page, which has its own loader, has given its text.
    const QByteArray tag = name.toUtf8();
    const QMap<QString, QByteArray> files{
        {QStringLiteral("main.qml"),
         "import QtQuick 2.15\nimport \"code.js\" as Code\n"
         "Item {\n    objectName: \"APP-" + tag + "\"\n    width: 100; height: 100\n"
         "    property string other: beside.tag\n    property string code: Code.tag()\n"
         "    property string page: pages.item ? pages.item.tag : \"\"\n"
         "    property url image: Qt.resolvedUrl(\"images/logo.png\")\n"
         "    property bool ready: page !== \"\"\n"
         "    Other { id: beside }\n    Loader { id: pages; source: \"qrc:/pages/Page.qml\" }\n"
         "    Component.onCompleted: console.log(objectName)\n}\n"},
        {QStringLiteral("Other.qml"), "import QtQuick 2.15\nItem { property string tag: \"other-" + tag + "\" }\n"},
        {QStringLiteral("pages/Page.qml"), "import QtQuick 2.15\nItem { property string tag: \"page-" + tag + "\" }\n"},
        {QStringLiteral("code.js"), "function tag() { return \"code-" + tag + "\"; }\n"},
    };
    // The fixed time is the point of the test: Qt's disk cache goes by a file's URL and time, and
    // those are the same in every application made here. A cache that relied on them alone would
    // run one application's code for another.
    return HostTest::makeGuiDefinition(dir, name + QStringLiteral(".zgui"), files,
                                       QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC), error);
}
} // namespace

void tst_ApplicationView::sameTimeGuiDefinitionsRunTheirOwnCode_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("one window after another") << QStringLiteral("windows");
    QTest::newRow("one window") << QStringLiteral("window");
    QTest::newRow("after the start-up file") << QStringLiteral("startup");
}

// Two GUI definition files whose files have the same names and times: each
// runs its own code, with the QML disk cache on, whether the second loads in
// a new window, in the same one or after the file the program started with.
void tst_ApplicationView::sameTimeGuiDefinitionsRunTheirOwnCode()
{
    QFETCH(QString, how);
    // With the cache switched off the test would pass without testing anything, so it fails
    // instead.
    QVERIFY2(qEnvironmentVariableIsEmpty("QML_DISABLE_DISK_CACHE"), "this test is for the QML disk cache");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const QString a = makeNamedApplication(dir.path(), QStringLiteral("a"), &error);
    QVERIFY2(!a.isEmpty(), qPrintable(error));
    const QString b = makeNamedApplication(dir.path(), QStringLiteral("b"), &error);
    QVERIFY2(!b.isEmpty(), qPrintable(error));

    // True once all parts have loaded and carry the given name. A missing item gives false, so
    // this can be polled while the application still loads.
    const auto runs = [this](const QString &name) {
        QQuickItem *item = contentItem();
        return item && item->property("ready").toBool() && item->objectName() == QStringLiteral("APP-") + name
               && item->property("other").toString() == QStringLiteral("other-") + name
               && item->property("code").toString() == QStringLiteral("code-") + name
               && item->property("page").toString() == QStringLiteral("page-") + name;
    };
    // Lists what did load, as the text for a failed wait; without an item the list is empty.
    const auto shows = [this] {
        QQuickItem *item = contentItem();
        return item ? QStringList{item->objectName(), item->property("other").toString(),
                                  item->property("code").toString(), item->property("page").toString()}
                    : QStringList();
    };

    Application recordA(QStringLiteral("a"), a);
    if (how == QLatin1String("startup")) {
        StartupPlan plan;
        QCOMPARE(parseStartup({QStringLiteral("ostrand"), QStringLiteral("-z"), a}, &plan), 0);
        m_view->setMainUrl(plan.mainUrl);
        m_view->setTranslationsUrl(plan.translationsUrl);
        m_view->setSourceUrl(plan.sourceUrl);
        // The plan ends with this block, while the application still needs its files afterwards,
        // so the resource is moved into the view.
        m_view->setResource(std::move(plan.resource));
        m_view->applyPanelChanges();
        m_view->setupViewer();
    } else {
        QVERIFY(m_view->loadApplication(&recordA));
    }
    QTRY_VERIFY2(runs(QStringLiteral("a")), qPrintable(shows().join(QLatin1Char(' '))));
    // What the application sees of its files: where they are registered.
    QCOMPARE(contentItem()->property("image").toUrl(), QUrl(QStringLiteral("qrc:/images/logo.png")));

    // The old window goes before the new one is made. A direct assignment would build the new one
    // first, and for a moment both would exist.
    if (how == QLatin1String("windows")) {
        m_view.reset();
        m_view = std::make_unique<ApplicationView>();
    }
    Application recordB(QStringLiteral("b"), b);
    // In the other two cases this replaces the first application in the same window, so its types
    // and its script must not stay in use.
    QVERIFY(m_view->loadApplication(&recordB));
    QTRY_VERIFY2(runs(QStringLiteral("b")), qPrintable(shows().join(QLatin1Char(' '))));
    QCOMPARE(HostTest::messages(), QStringList());
}

namespace {
// Copies the folder from into to, recursively.
bool copyFolder(const QString &from, const QString &to)
{
    // mkpath also succeeds for a folder that exists. The first failure ends the copy with false
    // and leaves what was copied so far.
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        // A folder is copied by calling this function again, a file by QFile::copy, which refuses
        // to overwrite an existing target.
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}
} // namespace

// A front panel without its application loader, picked while the window is
// up: the program ends, but only once the user has answered the message that
// says why (the box stays up meanwhile, however long the event loop runs).
void tst_ApplicationView::brokenPlatformEndsProgramOnceAnswered()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The broken platform is added to a copy of the QML folder, so the program's own files stay as
    // they are while the working Tamber platform is still there to start from.
    QVERIFY(copyFolder(ViewProperties::defaultQmlRoot().toLocalFile(), root.path()));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("platforms/Broken/Default")));
    // The file loads without error, but it holds no object called simulationLoader. That is the
    // failure wanted here, not a syntax error.
    QVERIFY(writeFile(root.filePath(QStringLiteral("platforms/Broken/Default/main.qml")),
                      "import QtQuick 2.15\nRectangle { width: 200; height: 100; color: \"gray\" }\n"));
    // Separate properties, not the shared ones, so that no other test meets the broken platform.
    ViewProperties properties(QUrl::fromLocalFile(root.path()), nullptr);
    properties.setPlatform(QStringLiteral("Tamber"), QStringLiteral("Default"));
    // Replaces the window from init by one that uses the local properties.
    m_view = std::make_unique<ApplicationView>(&properties);
    QList<int> exits;
    // Records the exit code instead of ending the test program.
    m_view->setExitProgram([&exits](int code) { exits.append(code); });
    m_view->applyPanelChanges();
    QVERIFY(m_view->loader());
    m_view->show();
    QTRY_VERIFY(m_view->isExposed());

    // The real box: a test's handler would answer it at once.
    setMessageBoxHandler({});
    // Runs however the test ends, also when a check fails and returns early, so later tests do not
    // get real boxes that nobody answers.
    const auto restore = qScopeGuard([] { HostTest::recordMessageBoxes(); });
    properties.setPlatform(QStringLiteral("Broken"), QStringLiteral("Default"));
    // This must return with the message still open. A call that waited for the answer would not
    // come back, because the click follows further down.
    m_view->applyPanelChanges();
    // Whatever the window queued on the way runs before this does.
    bool turned = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&turned] { turned = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(turned);
    QMessageBox *box = nullptr;
    // The double brackets mark the assignment as intended. It is repeated at every poll until a
    // message box is the active modal window; the cast gives null for any other widget.
    QTRY_VERIFY((box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())));
    QVERIFY(box->text().contains(QStringLiteral("simulationLoader object not found")));
    // The event loop has turned and the box is up, yet no exit may have been asked for.
    QCOMPARE(exits, QList<int>());
    QVERIFY(box->isVisible());
    QAbstractButton *ok = box->button(QMessageBox::Ok);
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    // One exit with -1, not more. It is waited for because it may come a little after the click.
    QTRY_COMPARE(exits, QList<int>{-1});
    // The window uses the local properties and its exit function refers to the local list, so it
    // must go before both of them do.
    m_view.reset();
}

#include "tst_applicationview.moc"
