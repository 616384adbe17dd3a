/*
 * Drives the host's configuration window together with the panel window its applications run in,
 * partly through C++ calls and partly through simulated mouse and key events on the window's QML.
 * init() gives each test a new pair of views linked in both directions, while the view properties,
 * the message log and the settings are reached through shared accessors and outlive a pair;
 * cleanup() removes the stored configurations and controls, so the next test starts with empty
 * lists. Tests that touch QML items need the window's source loaded first, mostly by showWindow(),
 * because names are looked up below its root object. Results are read from C++ state, QML
 * properties, saved settings and grabbed pixels, with the waiting QTRY checks where a change
 * arrives through the event loop.
 */
#include "application.h"
#include "applicationview.h"
#include "configurationview.h"
#include "credentialstore.h"
#include "../remote/storewait.h"
#include "hostpaths.h"
#include "hosttranslation.h"
#include "hosttestsupport.h"
#include "messagelog.h"
#include "remoteapplication.h"
#include "remotecontrol.h"
#include "recordtypes.h"
#include "remotecontrolmanager.h"
#include "soundmanager.h"
#include "settingsmanager.h"
#include "viewproperties.h"

#include <qzpellexproxy.h>
#include <qzswitchoverevent.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>

namespace {
using HostTest::centreOf;
using HostTest::findItem;

// Copies the display text of each log row, oldest index first. The list is a snapshot: rows logged
// afterwards are not in it, so a caller that waits for a message has to ask again.
QStringList logTexts()
{
    QStringList texts;
    MessageLog *log = MessageLog::instance();
    for (int row = 0; row < log->rowCount(); ++row)
        texts << log->index(row, 0).data().toString();
    return texts;
}

// Marks every text it is asked for, so a test sees which texts went
// through translation.
class MarkingTranslator : public QTranslator
{
public:
    // U+00BB, the right-pointing double angle quote. windowTextsTranslated() takes its presence
    // anywhere in a text as proof of translation, so an English source text that held this
    // character itself would pass without being translated.
    static constexpr QChar mark = QChar(0x00bb);
    // No translation file is loaded here, so the base class would call itself empty. Qt treats
    // installing an empty translator as a failure and sends no LanguageChange event for it.
    bool isEmpty() const override { return false; }
    // Context and disambiguation are ignored: any source text gets the mark. The result is never
    // null, and Qt asks the newest installed translator first, so the search ends here and the
    // host's own translation is not consulted. Qt passes n = -1 for a text without a count; with n
    // = 2, "Loaded %n application(s)" comes back as the mark followed by "Loaded 2
    // application(s)".
    QString translate(const char *, const char *sourceText, const char *, int n) const override
    {
        QString text = QString::fromUtf8(sourceText);
        if (n >= 0)
            text.replace(QLatin1String("%n"), QString::number(n));
        return mark + text;
    }
};

// Every text item below root, shown or not, with the object name of the
// nearest named item it lies in.
void collectTexts(QQuickItem *item, const QString &owner, QList<QPair<QString, QString>> *texts)
{
    // An unnamed item passes its owner's name down, a named one replaces it for itself and all
    // below it. An unnamed text inside "runButton" is thus recorded under "runButton", and a text
    // with a name of its own under that name, which is what lets a caller leave out texts by
    // owner.
    const QString name = item->objectName().isEmpty() ? owner : item->objectName();
    // Tested by class name because QQuickText is a private Qt class without a public header.
    // inherits() walks up the base classes, so a Text that QML extends with properties still
    // matches. Text inputs do not derive from it, so what a user typed is not collected.
    if (item->inherits("QQuickText"))
        texts->append({name, item->property("text").toString()});
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectTexts(child, name, texts);
}

// The name of the Tab stop the window's keyboard focus is in: a text
// field's focus lies in its inner text input, a list's in its current row.
QString focusName(QQuickWindow *window)
{
    // The walk starts at the innermost focused item and goes up through the parents, so the
    // nearest named Tab stop wins. With no focus at all, or none of the parents qualifying, the
    // result is an empty string, which matches no name a test waits for.
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
        if (item->activeFocusOnTab() && !item->objectName().isEmpty())
            return item->objectName();
    }
    return QString();
}

// Every item below root that Tab stops at.
void collectTabStops(QQuickItem *item, QList<QQuickItem *> *stops)
{
    // The flag alone decides: a disabled or hidden item is collected too, although Tab would pass
    // over it at that moment. Items come parent first, then children in the order the parent holds
    // them, which need not be the order in which Tab reaches them.
    if (item->activeFocusOnTab())
        stops->append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectTabStops(child, stops);
}

// A case-sensitive substring match over all rows. It cannot tell a new message from an older one
// with the same words, so a test that must know a message is new compares the row count before and
// after, as addressPopupFromLoad() does.
bool logContains(const QString &text)
{
    const QStringList texts = logTexts();
    for (const QString &line : texts) {
        if (line.contains(text))
            return true;
    }
    return false;
}
} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name without the suffix, which then runs once for each row, with
// init() and cleanup() around every row and so with new views each time.
class tst_ConfigurationView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void messageBoxText();
    void messageBoxOpenedWhileWindowShown();
    void selectLocalApplication_data();
    void selectLocalApplication();
    void runStopAndSwitch();
    void stopOtherRecordRefused();
    void qmlWindowDrivesRun();
    void savedConfigurations();
    void savedConfigurationEdgeCases();
    void earlierConfigurationsListed();
    void switchoverEvents();
    void switchoverPoolMatch_data();
    void switchoverPoolMatch();
    void panelAsksForConfiguration();
    void scaleFollowsViewSettings();
    void windowFitsSmallestSize_data();
    void windowFitsSmallestSize();
    void modeSavedWithConfiguration_data();
    void modeSavedWithConfiguration();
    void progressShowsFraction_data();
    void progressShowsFraction();
    void viewSettingsByMouse();
    void controlsAddedAndRemovedByHand();
    void startedFromCommandLineShown();
    void configurationNamesLoadBack_data();
    void configurationNamesLoadBack();
    void textsShownPlain_data();
    void textsShownPlain();
    void selectionFollowsOnlyTheUser();
    void messageLogShowsNewestRow();
    void removeForgetsPassword();
    void longControlNameKeepsStateShown();
    void savedConfigurationUsesListedControl_data();
    void savedConfigurationUsesListedControl();
    void addressPopupFromLoad_data();
    void addressPopupFromLoad();
    void hostTranslation_data();
    void hostTranslation();
    void windowTextsTranslated();
    void tabFollowsVisualOrder();
    void keysPressFocusedControl_data();
    void keysPressFocusedControl();
    void focusIsDrawn_data();
    void focusIsDrawn();
    void controlsNamedForScreenReaders();

private:
    QQuickItem *panelContent() const;
    void showWindow();
    // Null when no item has the name. Delegates such as "panel_Wide" or "application_Beta" come
    // and go with the model behind them, so tests look them up again after a change instead of
    // keeping the pointer.
    QQuickItem *item(const QString &name) const;
    RemoteControl *addHandMadeControl(const QString &ip, const QString &name, const QStringList &applications);
    void click(const QString &name);
    void typeInto(const QString &field, const QString &text);
    void recreateWindow();
    void showWindowWithControl();
    void tabTo(const QString &name);
    // Declared before m_window, so that member destruction, which runs in reverse, also ends the
    // window first and the panel it was given last. cleanup() resets them in the same order.
    std::unique_ptr<ApplicationView> m_panel;
    // Several tests replace the window halfway to see what a new one reads from the settings.
    // Pointers obtained from the old one, such as its settings manager or QML items, must then be
    // fetched again.
    std::unique_ptr<ConfigurationView> m_window;
    // Lives for the whole run, not for one test, and is deleted with its contents when the test
    // object goes. Files written here by one test are therefore still there for the next.
    QTemporaryDir m_dir;
    QString m_zgui;
    // Written from the same resource as pump.zgui, so the two applications differ in file name and
    // path and not in content. A test that switches between them has to tell them apart by path or
    // by record pointer.
    QString m_otherZgui;
};

// A failed check in here makes Qt Test skip the test functions, so they can rely on both
// definition files being present.
void tst_ConfigurationView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_zgui = HostTest::writeGuiDefinition(QStringLiteral(PANELAPP_RCC), m_dir.path(), QStringLiteral("pump.zgui"));
    m_otherZgui = HostTest::writeGuiDefinition(QStringLiteral(PANELAPP_RCC), m_dir.path(), QStringLiteral("valve.zgui"));
    QVERIFY(!m_zgui.isEmpty() && !m_otherZgui.isEmpty());
    // Left empty on purpose: it is the row "qml file" of selectLocalApplication(), a file that
    // exists but is not an application definition. The QFile closes it when the function returns.
    QFile qml(m_dir.filePath(QStringLiteral("plain.qml")));
    QVERIFY(qml.open(QIODevice::WriteOnly));
}

// Platform, panel and scale are set before the views are made, so that a test does not start from
// what the one before it picked. Maximum scale, grid and sound are not reset here: a test that
// depends on them sets them itself.
void tst_ConfigurationView::init()
{
    HostTest::messages().clear();
    viewProperties()->setPlatform(QStringLiteral("Tamber"), QStringLiteral("Default"));
    viewProperties()->setScale(1.0);
    m_panel = std::make_unique<ApplicationView>();
    m_window = std::make_unique<ConfigurationView>();
    // Both links are needed. The window runs applications in the panel, and the panel brings up
    // the window when the user asks for the configuration.
    m_window->setApplicationView(m_panel.get());
    m_panel->setConfigurationView(m_window.get());
}

// A new configuration window, for what the window reads when it is made.
void tst_ConfigurationView::recreateWindow()
{
    // Ended before the new one is made. Plain assignment from make_unique would construct the
    // second window while the first still lived, and the new one could read settings before the
    // old one was gone. The panel then needs the new pointer, since its link was to the old
    // window.
    m_window.reset();
    m_window = std::make_unique<ConfigurationView>();
    m_window->setApplicationView(m_panel.get());
    m_panel->setConfigurationView(m_window.get());
}

// The grabs come first because they need live views; the suffix keeps the two images of one test
// apart. The settings are removed last, after both views are gone, so that whatever a view wrote
// during its life or at its end is removed as well.
void tst_ConfigurationView::cleanup()
{
    HostTest::keepGrabOnFailure(m_window.get(), QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral("-configuration"));
    HostTest::keepGrabOnFailure(m_panel.get(), QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral("-panel"));
    m_window.reset();
    m_panel.reset();
    QSettings settings;
    settings.remove(QStringLiteral("Configurations"));
    settings.remove(QStringLiteral("ControlList"));
}

// The window with its QML, shown at its smallest size.
void tst_ConfigurationView::showWindow()
{
    // A local QML file loads synchronously, so the status is final on the next line, and a QML
    // error shows up here instead of as a missing item later. A failed check returns from this
    // helper only; the calling test goes on with its next line.
    m_window->setSource(QUrl::fromLocalFile(HostPaths::hostQmlFolder() + QStringLiteral("/ConfigurationView.qml")));
    QCOMPARE(m_window->status(), QQuickView::Ready);
    // The tests work at the smallest size, where items have the least room. The comparisons below
    // pin that minimum at 800 x 600 and check that the root item fills the window, which the scene
    // coordinates used by the layout and pixel tests depend on.
    m_window->resize(m_window->minimumSize());
    m_window->show();
    // Grabs and simulated clicks need a window the platform has really put up, and show() only
    // asks for that.
    QTRY_VERIFY(m_window->isExposed());
    QCOMPARE(m_window->size(), QSize(800, 600));
    QCOMPARE(m_window->rootObject()->size(), QSizeF(800, 600));
}

QQuickItem *tst_ConfigurationView::item(const QString &name) const
{
    return findItem(m_window->rootObject(), name);
}

// The item's name is the failure message, because otherwise every failed click would point at this
// one line. As with the other helpers, a failure ends the helper and not the test calling it.
void tst_ConfigurationView::click(const QString &name)
{
    QVERIFY2(HostTest::clickItem(m_window.get(), m_window->rootObject(), name), qPrintable(name));
}

void tst_ConfigurationView::typeInto(const QString &field, const QString &text)
{
    QVERIFY2(HostTest::typeInto(m_window.get(), m_window->rootObject(), field, text), qPrintable(field));
}

// Null at two stages: while the panel has no loader, and while the loader has not finished
// creating its item. Tests therefore poll it with QTRY_VERIFY after a start.
QQuickItem *tst_ConfigurationView::panelContent() const
{
    QQuickItem *loader = m_panel->loader();
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

void tst_ConfigurationView::messageBoxText()
{
    // The markup characters are escaped and the text is put into a pre element, so that the line
    // break and the two spaces after it survive. The second check covers a text that already looks
    // escaped: its ampersand is escaped again, so the user sees the characters as they were given
    // and not a less-than sign.
    QCOMPARE(messageBoxHtml(QStringLiteral("a <b> & c\n  d")),
             QStringLiteral("<html><pre>a &lt;b&gt; &amp; c\n  d</pre></html>"));
    QCOMPARE(messageBoxHtml(QStringLiteral("&lt;")), QStringLiteral("<html><pre>&amp;lt;</pre></html>"));
}

// Once a window is up, the message box is opened, not run: the call returns
// at once, with the box up, and the user's OK reaches the caller through its
// callback.
void tst_ConfigurationView::messageBoxOpenedWhileWindowShown()
{
    // An exposed window has to exist before the call, since the box is opened without blocking
    // only once a window is up.
    showWindow();
    // An empty handler takes out the one that records boxes for the tests, so a real box appears.
    // The guard puts the recording handler back however the test ends, a failed check included;
    // without it a later test's message could open a box nobody closes.
    setMessageBoxHandler({});
    const auto restore = qScopeGuard([] { HostTest::recordMessageBoxes(); });
    int closed = 0;
    showMessageBox(QStringLiteral("Device <1> & more"), nullptr, [&closed] { ++closed; });
    QPointer<QMessageBox> box;
    // The call hands back no box, so it is looked for among the visible top-level widgets. The
    // guarded pointer turns null when the box is deleted, which the last check of the test waits
    // for.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<QMessageBox *>(widget); found && found->isVisible())
            box = found;
    }
    QVERIFY(box);
    QCOMPARE(box->text(), messageBoxHtml(QStringLiteral("Device <1> & more")));
    // Still zero right after the call returns: the callback belongs to the user's click and not to
    // the opening. If the call had run its own loop, the test would not have come this far without
    // a click.
    QCOMPARE(closed, 0);
    QAbstractButton *ok = box->button(QMessageBox::Ok);
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_COMPARE(closed, 1);
    QTRY_VERIFY(!box);
}

// The path is taken relative to the test directory. The empty one therefore yields the directory
// itself, which exists but is no file, while "none.zgui" does not exist at all.
void tst_ConfigurationView::selectLocalApplication_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("zgui") << QStringLiteral("pump.zgui") << true;
    QTest::newRow("directory") << QString() << false;
    QTest::newRow("qml file") << QStringLiteral("plain.qml") << false;
    QTest::newRow("missing") << QStringLiteral("none.zgui") << false;
}

void tst_ConfigurationView::selectLocalApplication()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    // A valid selection is made first so that a refused path has something to take away: a refusal
    // does not keep the earlier application but leaves nothing selected.
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    QSignalSpy changed(m_window.get(), &ConfigurationView::selectedApplicationChanged);
    QCOMPARE(m_window->selectLocalApplication(m_dir.filePath(path)), accepted);
    // One signal in each case. Choosing the file that is already selected still announces a
    // change, and a refusal announces the loss of the selection once, not once for clearing and
    // again for failing.
    QCOMPARE(changed.size(), 1);
    if (accepted) {
        QVERIFY(m_window->selectedApplication());
        QCOMPARE(m_window->selectedApplication()->name(), QStringLiteral("pump.zgui"));
    } else {
        QVERIFY(!m_window->selectedApplication());
    }
}

// Follows one application from start to stop, with a second one taking its place in between. The
// window is shown before the start so that its hiding, when the panel comes up, can be observed.
void tst_ConfigurationView::runStopAndSwitch()
{
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    Application *pump = m_window->selectedApplication();
    m_window->show();
    QSignalSpy running(m_window.get(), &ConfigurationView::runningApplicationChanged);
    QVERIFY(m_window->runApplication(pump));
    QCOMPARE(m_window->runningApplication(), pump);
    QCOMPARE(running.size(), 1);
    QVERIFY(m_panel->isVisible());
    QVERIFY(!m_window->isVisible());
    QTRY_VERIFY(panelContent());
    QVERIFY(logContains(QStringLiteral("Loading application definition")));
    QVERIFY(logContains(QStringLiteral("Application definition loaded")));

    // Another application replaces the running one.
    QVERIFY(m_window->selectLocalApplication(m_otherZgui));
    Application *valve = m_window->selectedApplication();
    QVERIFY(m_window->runApplication(valve));
    QCOMPARE(m_window->runningApplication(), valve);
    QTRY_VERIFY(panelContent());
    // Both applications have the same content, so the loaded item cannot show which one runs; the
    // panel's source path can. It is compared in its absolute form.
    QCOMPARE(m_panel->sourceUrl().toLocalFile(), QFileInfo(m_otherZgui).absoluteFilePath());

    QVERIFY(m_window->stopApplication());
    QVERIFY(!m_window->runningApplication());
    QVERIFY(!m_panel->isVisible());
    // Stopping with nothing running is refused with false, so callers may ask without checking
    // first.
    QVERIFY(!m_window->stopApplication());
}

void tst_ConfigurationView::stopOtherRecordRefused()
{
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    Application *pump = m_window->selectedApplication();
    QVERIFY(m_window->runApplication(pump));
    // A record the window does not know, made on the stack. A stop that names an application takes
    // effect only if that one is running, so the pump keeps running. The null start below is
    // refused in the same way, and before the running application is touched.
    Application other(QStringLiteral("other"), m_otherZgui);
    QVERIFY(!m_window->stopApplication(&other));
    QCOMPARE(m_window->runningApplication(), pump);
    QVERIFY(!m_window->runApplication(nullptr));
    QCOMPARE(m_window->runningApplication(), pump);
}

// Goes through the window as a user would: run, come back, stop, read the log, add a control.
// Unlike most QML tests here it loads the source itself and keeps the window's own starting size.
void tst_ConfigurationView::qmlWindowDrivesRun()
{
    m_window->setSource(QUrl::fromLocalFile(HostPaths::hostQmlFolder() + QStringLiteral("/ConfigurationView.qml")));
    QCOMPARE(m_window->status(), QQuickView::Ready);
    m_window->show();
    QTRY_VERIFY(m_window->isExposed());
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    QQuickItem *label = findItem(m_window->rootObject(), QStringLiteral("selectedLabel"));
    QVERIFY(label);
    QVERIFY(label->property("text").toString().startsWith(QStringLiteral("pump.zgui")));
    QQuickItem *run = findItem(m_window->rootObject(), QStringLiteral("runButton"));
    QVERIFY(run);
    // Pixel (5, 5) lies in the margin, clear of the controls, so it has the window's background
    // colour only if the scene has really been rendered. The grab is taken before Run, because
    // running hides the window.
    const QImage before = m_window->grabWindow();
    QCOMPARE(QColor(before.pixel(5, 5)), QColor(QStringLiteral("#eef1f4")));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(run));
    QTRY_VERIFY(m_window->runningApplication());
    QTRY_VERIFY(panelContent());
    // Back in the window, the stop button stops it.
    m_window->show();
    // Starting the application hid the window, and a click needs it exposed again.
    QTRY_VERIFY(m_window->isExposed());
    QQuickItem *stop = findItem(m_window->rootObject(), QStringLiteral("stopButton"));
    QVERIFY(stop);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(stop));
    QTRY_VERIFY(!m_window->runningApplication());
    // The message log shows in the window.
    QQuickItem *logView = findItem(m_window->rootObject(), QStringLiteral("messageLogView"));
    QVERIFY(logView);
    QVERIFY(logView->property("count").toInt() > 0);

    // A control typed in and added shows in the list of controls.
    QQuickItem *address = findItem(m_window->rootObject(), QStringLiteral("controlAddress"));
    QQuickItem *add = findItem(m_window->rootObject(), QStringLiteral("addControlButton"));
    QQuickItem *controlList = findItem(m_window->rootObject(), QStringLiteral("controlList"));
    QVERIFY(address && add && controlList);
    // Counted before, so that the checks hold for whatever the list already contains: with n
    // controls the new one makes n + 1.
    const int controlsBefore = m_window->controlManager()->rowCount();
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(address));
    QTRY_VERIFY(address->hasActiveFocus());
    // The address goes in as single key presses, which reach whichever item has the focus; hence
    // the wait for the field's focus just before.
    for (const char c : QByteArray("127.9.8.7"))
        QTest::keyClick(m_window.get(), c);
    QCOMPARE(address->property("text").toString(), QStringLiteral("127.9.8.7"));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(add));
    QTRY_COMPARE(m_window->controlManager()->rowCount(), controlsBefore + 1);
    QTRY_COMPARE(controlList->property("count").toInt(), controlsBefore + 1);
    // The new control was appended, so its row equals the earlier count. Removing it leaves the
    // list as the test found it.
    m_window->controlManager()->removeControl(controlsBefore);
}

// Takes one configuration through its whole life: saved, listed, read by a second window, loaded,
// removed. Loading is expected to restore the application, the mode and the panel, and also to
// start the application.
void tst_ConfigurationView::savedConfigurations()
{
    SettingsManager *manager = m_window->settingsManager();
    QCOMPARE(manager->rowCount(), 0);
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    m_window->setMode(ConfigurationView::Local);
    viewProperties()->setPanel(QStringLiteral("Wide"));
    manager->addSetting(QStringLiteral("first"));
    QCOMPARE(manager->rowCount(), 1);
    QCOMPARE(manager->index(0).data(Qt::DisplayRole).toString(), QStringLiteral("first"));
    const QString description = manager->index(0).data(Qt::WhatsThisRole).toString();
    QVERIFY2(description.startsWith(QFileInfo(m_zgui).filePath() + QStringLiteral(", ")), qPrintable(description));
    // Either ending is accepted because init() does not set the sound; the description reports
    // whatever state is in force when the configuration is saved.
    QVERIFY(description.endsWith(QStringLiteral("Sound disabled")) || description.endsWith(QStringLiteral("Sound enabled")));
    {
        QSettings settings;
        // The mode is stored as a number, with 0 for Local. Reordering the enumeration would give
        // configurations already in the settings another meaning.
        QCOMPARE(settings.value(QStringLiteral("Configurations/first/Mode")).toInt(), 0);
    }

    // A new window reads the saved list and loads it back.
    viewProperties()->setPanel(QStringLiteral("Default"));
    m_window.reset();
    m_window = std::make_unique<ConfigurationView>();
    m_window->setApplicationView(m_panel.get());
    m_panel->setConfigurationView(m_window.get());
    // The earlier pointer belonged to the window just replaced, so the manager is fetched anew.
    manager = m_window->settingsManager();
    QCOMPARE(manager->rowCount(), 1);
    QCOMPARE(manager->index(0).data(Qt::WhatsThisRole).toString(), description);
    QVERIFY(manager->loadSetting(0));
    QVERIFY(logContains(QStringLiteral("Loading \"first\" configuration")));
    QVERIFY(m_window->selectedApplication());
    QCOMPARE(m_window->selectedApplication()->filePath(), QFileInfo(m_zgui).filePath());
    QCOMPARE(m_window->mode(), ConfigurationView::Local);
    QCOMPARE(viewProperties()->panel(), QStringLiteral("Wide"));
    // Loading does not stop at selecting: the restored application is running as well, in the same
    // call.
    QCOMPARE(m_window->runningApplication(), m_window->selectedApplication());
    QTRY_VERIFY(panelContent());

    manager->removeSetting(0);
    QCOMPARE(manager->rowCount(), 0);
    QSettings settings;
    settings.beginGroup(QStringLiteral("Configurations"));
    QVERIFY(settings.childGroups().isEmpty());
}

// Requests that cannot be met must change nothing. A save without a selection and one without a
// name are both ignored, and the spy shows that they do not even reset the model, which would make
// a list in the window rebuild its rows.
void tst_ConfigurationView::savedConfigurationEdgeCases()
{
    SettingsManager *manager = m_window->settingsManager();
    QSignalSpy reset(manager, &QAbstractItemModel::modelReset);
    manager->addSetting(QStringLiteral("nothing selected"));
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    manager->addSetting(QString());
    QCOMPARE(manager->rowCount(), 0);
    QCOMPARE(reset.size(), 0);
    QVERIFY(!manager->loadSetting(QStringLiteral("nope")));
    QVERIFY(logContains(QStringLiteral("\"nope\" configuration not found")));
    // Rows 5 and 3 are past the end of an empty list: loading reports failure, and removing does
    // nothing.
    QVERIFY(!manager->loadSetting(5));
    manager->removeSetting(3);
    QCOMPARE(manager->rowCount(), 0);
    // Names differ by case only: the lookup is exact.
    manager->addSetting(QStringLiteral("Pump"));
    // Some QSettings back ends, the Windows registry among them, ignore case in keys, so looking
    // "pump" up directly in the settings could find "Pump". The names have to be compared by the
    // program itself.
    QVERIFY(!manager->loadSetting(QStringLiteral("pump")));
}

void tst_ConfigurationView::earlierConfigurationsListed()
{
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Configurations/old1/LocalPath"), m_zgui);
        settings.setValue(QStringLiteral("Configurations/old2/IP"), QStringLiteral("10.0.0.1"));
        settings.setValue(QStringLiteral("Configurations/old2/App"), QStringLiteral("pump"));
    }
    // A manager of its own, because the window's was made in init(), before these entries were
    // written. Rows follow the names of the stored groups, old1 and then old2.
    SettingsManager manager(m_window.get());
    QCOMPARE(manager.rowCount(), 2);
    QCOMPARE(manager.index(0).data(Qt::WhatsThisRole).toString(), m_zgui);
    QCOMPARE(manager.index(1).data(Qt::WhatsThisRole).toString(), QStringLiteral("10.0.0.1 / pump"));
    // QML delegates reach the data through these role names, so renaming one here without the QML
    // would leave its rows blank.
    QCOMPARE(manager.roleNames().value(Qt::DisplayRole), QByteArray("display"));
    QCOMPARE(manager.roleNames().value(Qt::WhatsThisRole), QByteArray("whatsThis"));
}

void tst_ConfigurationView::switchoverEvents()
{
    // The first argument is the pool of addresses, the second the one switched to. A pool of
    // loopback addresses is not queued. sendEvent() delivers at once, so the count can be compared
    // on the next line without waiting.
    QZSwitchoverEvent local(QStringLiteral("127.0.0.1;127.0.0.2;"), QStringLiteral("127.0.0.2"));
    QCoreApplication::sendEvent(QCoreApplication::instance(), &local);
    QCOMPARE(m_window->pendingSwitchovers(), 0);
    QZSwitchoverEvent remote(QStringLiteral("10.0.0.4;10.0.0.5;"), QStringLiteral("10.0.0.5"));
    QCoreApplication::sendEvent(QCoreApplication::instance(), &remote);
    QCOMPARE(m_window->pendingSwitchovers(), 1);
    // Nothing runs: the event waits, and the next start empties the queue.
    QCoreApplication::processEvents();
    QCOMPARE(m_window->pendingSwitchovers(), 1);
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    // Starting an application discards what was waiting: those events came before it and must not
    // move it.
    QVERIFY(m_window->runApplication(m_window->selectedApplication()));
    QCOMPARE(m_window->pendingSwitchovers(), 0);
    // While a local application runs, an event is taken and dropped.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &remote);
    QTRY_COMPARE(m_window->pendingSwitchovers(), 0);
}

void tst_ConfigurationView::switchoverPoolMatch_data()
{
    QTest::addColumn<QString>("pool");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("named");
    // The running control's address as the control list keeps it: padded.
    const QString control = QStringLiteral("010.000.000.001");
    QTest::newRow("lookalikes only") << "10.0.0.10;10.0.0.11;" << control << false;
    QTest::newRow("lookalikes, plain address") << "10.0.0.10;10.0.0.11;" << "10.0.0.1" << false;
    QTest::newRow("shorter lookalike") << "0.0.0.1;10.0.0.100;" << control << false;
    QTest::newRow("second entry") << "10.0.0.5;10.0.0.1;" << control << true;
    QTest::newRow("first entry") << "10.0.0.1;10.0.0.5;" << control << true;
    QTest::newRow("second entry, plain address") << "10.0.0.5;10.0.0.1;" << "10.0.0.1" << true;
    QTest::newRow("padded entry") << "010.000.000.001;" << control << true;
    QTest::newRow("padded entry, plain address") << "010.000.000.001;" << "10.0.0.1" << true;
    QTest::newRow("other controls") << "10.0.0.4;10.0.0.5;" << control << false;
    QTest::newRow("empty pool") << "" << control << false;
    QTest::newRow("separators only") << ";;;" << control << false;
    QTest::newRow("no last separator") << "10.0.0.5;10.0.0.1" << control << true;
    QTest::newRow("stray separators") << ";;10.0.0.1;;" << control << true;
    QTest::newRow("spaces around entries") << " 10.0.0.5 ; 10.0.0.1 ;" << control << true;
    QTest::newRow("spaces instead of separators") << "10.0.0.5 10.0.0.1;" << control << false;
    QTest::newRow("commas instead of separators") << "10.0.0.5,10.0.0.1;" << control << false;
    // Blank entries and an empty address are equal as strings, yet this must not count as a match,
    // or a control without an address would follow any event whose pool has a blank entry.
    QTest::newRow("blank entries, empty address") << " ; ;" << "" << false;
    QTest::newRow("empty pool, empty address") << "" << "" << false;
}

// A switchover moves the running application only when the event's pool
// names its control.
void tst_ConfigurationView::switchoverPoolMatch()
{
    QFETCH(QString, pool);
    QFETCH(QString, address);
    QFETCH(bool, named);
    // Tested as a static function on two strings, so the matching rules need neither a running
    // application nor a control that answers.
    QCOMPARE(ConfigurationView::poolNamesAddress(pool, address), named);
}

// Covers both ways in which the panel asks for the configuration: beside the panel, which stays
// up, and in place of it, which hides the panel.
void tst_ConfigurationView::panelAsksForConfiguration()
{
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    QVERIFY(m_window->runApplication(m_window->selectedApplication()));
    QTRY_VERIFY(panelContent());
    QTRY_VERIFY(m_panel->isExposed());
    QVERIFY(!m_window->isVisible());
    // The housing's configuration key: the window comes up beside the panel.
    QQuickItem *key = findItem(m_panel->contentItem(), QStringLiteral("configurationKey"));
    QVERIFY(key);
    QTest::mouseClick(m_panel.get(), Qt::LeftButton, Qt::NoModifier, centreOf(key));
    QTRY_VERIFY(m_window->isVisible());
    QVERIFY(m_panel->isVisible());
    // Asked without a second view, the panel window closes.
    m_window->close();
    Q_EMIT m_panel->enterConfiguration(false);
    QTRY_VERIFY(m_window->isVisible());
    QVERIFY(!m_panel->isVisible());
}

void tst_ConfigurationView::scaleFollowsViewSettings()
{
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    QVERIFY(m_window->runApplication(m_window->selectedApplication()));
    QTRY_VERIFY(panelContent());
    // The size at scale 1.0, from which the expected sizes are worked out: a base of 640 x 480 has
    // to become 1280 x 960 at 2.0 and return to 640 x 480 at 1.0.
    const QSize base = m_panel->baseSize();
    // The maximum is raised before the scale, so that 2.0 is within the limit when it is set.
    viewProperties()->setMaxScale(2.0);
    viewProperties()->setScale(2.0);
    QTRY_COMPARE(m_panel->size(), base * 2);
    viewProperties()->setScale(1.0);
    QTRY_COMPARE(m_panel->size(), base);
}

void tst_ConfigurationView::windowFitsSmallestSize_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("names");
    // Items expected in both modes. "panel_Wide" exists only while a platform with that panel is
    // picked, which init() sees to by choosing Tamber.
    const QStringList common{QStringLiteral("modeLocal"), QStringLiteral("modeRemote"),
                             QStringLiteral("selectedLabel"), QStringLiteral("runningLabel"),
                             QStringLiteral("runButton"), QStringLiteral("stopButton"),
                             QStringLiteral("platform_Tamber"), QStringLiteral("panel_Wide"),
                             QStringLiteral("scaleDown"), QStringLiteral("scaleUp"),
                             QStringLiteral("maxScaleDown"), QStringLiteral("maxScaleUp"),
                             QStringLiteral("gridCheck"), QStringLiteral("soundCheck"),
                             QStringLiteral("applyButton"), QStringLiteral("configurationName"),
                             QStringLiteral("saveButton"), QStringLiteral("configurationListFrame"),
                             QStringLiteral("loadConfiguration"), QStringLiteral("deleteConfiguration")};
    QTest::newRow("local") << int(ConfigurationView::Local) << common + QStringList{QStringLiteral("openButton")};
    QTest::newRow("remote") << int(ConfigurationView::Remote)
                            << common
            + QStringList{QStringLiteral("controlAddress"), QStringLiteral("addControlButton"),
                          QStringLiteral("controlListFrame"), QStringLiteral("controlState"),
                          QStringLiteral("controlUser"), QStringLiteral("controlPassword"),
                          QStringLiteral("connectButton"), QStringLiteral("disconnectButton"),
                          QStringLiteral("removeControlButton"), QStringLiteral("remoteApplicationFrame")};
}

// At 800 x 600 every list, field and button lies inside the window, clear of
// the message panel and of each other, and is drawn where it lies.
void tst_ConfigurationView::windowFitsSmallestSize()
{
    QFETCH(int, mode);
    QFETCH(QStringList, names);
    // More controls than the list shows at once, and a saved configuration.
    for (int i = 1; i <= 5; ++i)
        QVERIFY(m_window->controlManager()->addControl(QStringLiteral("127.0.9.%1").arg(i)));
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    m_window->settingsManager()->addSetting(QStringLiteral("pump"));
    m_window->setMode(ConfigurationView::Mode(mode));
    showWindow();

    QQuickItem *root = m_window->rootObject();
    QQuickItem *messagePanel = item(QStringLiteral("messagePanel"));
    QVERIFY(messagePanel);
    const QRectF window(0, 0, 800, 600);
    // Items sit at different depths, so each rectangle is mapped to scene coordinates before being
    // compared. As the root fills the window from (0, 0), these are also window coordinates.
    const QRectF messageRect = messagePanel->mapRectToScene(messagePanel->boundingRect());
    QVERIFY(window.contains(messageRect));
    QVERIFY(messageRect.height() >= 100);
    const QImage image = m_window->grabWindow();
    // The grab has the window's own size, so one image pixel is one scene unit. The colour
    // sampling below uses scene coordinates directly and would hit wrong places on a scaled grab.
    QCOMPARE(image.size(), QSize(800, 600));

    // Rectangles of the items already checked. Comparing each new one with these covers each pair
    // once.
    QList<QRectF> placed;
    for (const QString &name : std::as_const(names)) {
        QQuickItem *target = findItem(root, name);
        QVERIFY2(target, qPrintable(name));
        QVERIFY2(target->isVisible(), qPrintable(name));
        const QRectF rect = target->mapRectToScene(target->boundingRect());
        QVERIFY2(rect.width() >= 20 && rect.height() >= 14, qPrintable(name));
        QVERIFY2(window.contains(rect), qPrintable(name + QStringLiteral(" outside the window")));
        QVERIFY2(!rect.intersects(messageRect), qPrintable(name + QStringLiteral(" under the message panel")));
        // An overlap counts only if neither rectangle contains the other, since
        // "loadConfiguration" rightly lies inside "configurationListFrame". Rectangles that merely
        // share an edge do not intersect for QRectF, so items may touch.
        for (const QRectF &other : std::as_const(placed)) {
            // Buttons of a list row lie inside the list's frame.
            if (!other.contains(rect) && !rect.contains(other))
                QVERIFY2(!rect.intersects(other), qPrintable(name + QStringLiteral(" overlaps another item")));
        }
        placed << rect;
        // An enabled button is drawn in its own colour beside its text:
        // nothing covers it.
        if (target->property("checked").isValid() && target->property("radius").isValid()
            && target->property("enabled").toBool()) {
            // Four pixels in from the left edge at half height: past the border and before the
            // text, where the button's plain fill shows. Buttons are recognised by having both a
            // checked and a radius property; disabled ones are left out.
            const QColor drawn = image.pixelColor(qRound(rect.left()) + 4, qRound(rect.center().y()));
            QVERIFY2(drawn.rgb() == target->property("color").value<QColor>().rgb(), qPrintable(name));
        }
    }
    // The control list holds five rows in three: it scrolls, and says so.
    QQuickItem *controls = item(QStringLiteral("controlList"));
    // In Remote mode the frame has to show a scroll bar for the rows that do not fit. In Local
    // mode the whole remote pane has to be hidden, or its items would share space with the local
    // ones.
    if (mode == ConfigurationView::Remote) {
        QVERIFY(controls);
        QCOMPARE(controls->property("count").toInt(), 5);
        QQuickItem *bar = findItem(item(QStringLiteral("controlListFrame")), QStringLiteral("scrollBar"));
        QVERIFY(bar && bar->isVisible());
    } else {
        QVERIFY(!item(QStringLiteral("remotePane"))->isVisible());
    }
}

void tst_ConfigurationView::modeSavedWithConfiguration_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("mode");
    QTest::newRow("local") << QStringLiteral("modeLocal") << int(ConfigurationView::Local);
    QTest::newRow("remote") << QStringLiteral("modeRemote") << int(ConfigurationView::Remote);
}

// The mode the user picks is the window's mode, is saved with a
// configuration and comes back with it.
void tst_ConfigurationView::modeSavedWithConfiguration()
{
    QFETCH(QString, button);
    QFETCH(int, mode);
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    // The window starts in the other mode, so the click is a real change. For the row "local" it
    // starts in Remote, and the click on "modeLocal" must give exactly one modeChanged. The spy is
    // made after the window is shown, so changes made while loading are not counted.
    m_window->setMode(mode == ConfigurationView::Local ? ConfigurationView::Remote : ConfigurationView::Local);
    showWindow();
    QSignalSpy modeChanged(m_window.get(), &ConfigurationView::modeChanged);
    click(button);
    QCOMPARE(int(m_window->mode()), mode);
    QCOMPARE(modeChanged.size(), 1);
    QVERIFY(item(button)->property("checked").toBool());
    typeInto(QStringLiteral("configurationName"), QStringLiteral("line 4"));
    click(QStringLiteral("saveButton"));
    QTRY_COMPARE(m_window->settingsManager()->rowCount(), 1);
    {
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("Configurations/line 4/Mode")).toInt(), mode);
    }

    // Another window in the other mode loads it back.
    m_window.reset();
    m_window = std::make_unique<ConfigurationView>();
    m_window->setApplicationView(m_panel.get());
    m_panel->setConfigurationView(m_window.get());
    // Again the opposite mode, so that finding the saved mode after the load proves it was
    // restored and is not merely the state the window had.
    m_window->setMode(mode == ConfigurationView::Local ? ConfigurationView::Remote : ConfigurationView::Local);
    showWindow();
    click(QStringLiteral("loadConfiguration"));
    QTRY_VERIFY(m_window->runningApplication());
    QCOMPARE(int(m_window->mode()), mode);
    // Loading also starts the application, which hides the window. It is shown again to see that
    // the QML button follows the restored mode too.
    m_window->show();
    QTRY_VERIFY(m_window->isExposed());
    QVERIFY(item(button)->property("checked").toBool());
}

void tst_ConfigurationView::progressShowsFraction_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("filled"); // pixels of the 200-pixel bar, -1: a running block
    // Expected width is value times 200: 0.25 gives 50 pixels and 0.5 gives 100. The end values 0
    // and 1 must leave the bar quite empty and quite full.
    QTest::newRow("quarter of a transfer") << 0.25f << 50;
    QTest::newRow("half") << 0.5f << 100;
    QTest::newRow("done transfer") << 1.0f << 200;
    QTest::newRow("just begun") << 0.0f << 0;
    QTest::newRow("busy") << float(MessageLog::Busy) << -1;
}

// A transfer's progress is the fraction done: the bar fills that far.
void tst_ConfigurationView::progressShowsFraction()
{
    QFETCH(float, value);
    QFETCH(int, filled);
    showWindow();
    QQuickItem *bar = item(QStringLiteral("progress"));
    QQuickItem *fill = item(QStringLiteral("progressFill"));
    QQuickItem *text = item(QStringLiteral("progressText"));
    QVERIFY(bar && fill && text);
    QVERIFY(!bar->isVisible());

    // Progress belongs to an owner object: begin, report and end all name the same one. It lives
    // on the stack, so the progress has to be ended before the test returns.
    QObject owner;
    MessageLog::beginLogGlobalProgress(&owner);
    MessageLog::logGlobalProgress(value, QStringLiteral("Transferred 512 of 2048 B"), &owner);
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(text->property("text").toString(), QStringLiteral("Transferred 512 of 2048 B"));
    // Fixes the width for which the expected pixel numbers in the table were worked out.
    QCOMPARE(bar->width(), 200.0);
    if (filled >= 0) {
        QCOMPARE(qRound(fill->width()), filled);
        QCOMPARE(fill->x(), 0.0);
        const QImage image = m_window->grabWindow();
        const QRectF rect = bar->mapRectToScene(bar->boundingRect());
        const int y = qRound(rect.center().y());
        const QColor fillColour = fill->property("color").value<QColor>();
        const QColor empty = bar->property("color").value<QColor>();
        // Colours are sampled 3 pixels to either side of the expected edge, away from any
        // smoothing on it. With 50 filled, the pixel at 47 must have the fill colour and the one
        // at 53 the bar's. An empty bar has no inside to sample and a full one no outside, hence
        // the two conditions.
        if (filled > 4)
            QCOMPARE(image.pixelColor(qRound(rect.left()) + filled - 3, y).rgb(), fillColour.rgb());
        if (filled < 196)
            QCOMPARE(image.pixelColor(qRound(rect.left()) + filled + 3, y).rgb(), empty.rgb());
    } else {
        // Busy has no fraction: a block a quarter of the bar runs along it.
        QCOMPARE(qRound(fill->width()), 50);
        // The block's position is animated, so the test waits for it to move instead of expecting
        // a place.
        QTRY_VERIFY(fill->x() > 10);
    }
    // Done takes the bar away although the text is empty. The owner then gives the progress up,
    // which has to happen while the object still exists.
    MessageLog::logGlobalProgress(MessageLog::Done, QString(), &owner);
    MessageLog::endLogGlobalProgress(&owner);
    QTRY_VERIFY(!bar->isVisible());
}

// The view settings change where the user clicks them.
void tst_ConfigurationView::viewSettingsByMouse()
{
    // These properties outlive a single test, so the starting values are set here: maximum 2.0,
    // grid and sound off, with the scale at 1.0 from init(). The expected numbers below are
    // counted from them.
    ViewProperties *view = viewProperties();
    view->setMaxScale(2.0);
    view->setGrid(false);
    view->soundManager()->setSoundEnable(false);
    showWindow();

    // Quillon has no "Wide" panel, so that button disappears with the platform and comes back with
    // Tamber. The panel buttons are rebuilt for each platform and must not be held by pointer.
    click(QStringLiteral("platform_Quillon"));
    QCOMPARE(view->platform(), QStringLiteral("Quillon"));
    QTRY_VERIFY(item(QStringLiteral("platform_Quillon"))->property("checked").toBool());
    QTRY_VERIFY(!item(QStringLiteral("panel_Wide")));
    click(QStringLiteral("platform_Tamber"));
    QCOMPARE(view->platform(), QStringLiteral("Tamber"));
    QTRY_VERIFY(item(QStringLiteral("panel_Wide")));
    click(QStringLiteral("panel_Wide"));
    QCOMPARE(view->panel(), QStringLiteral("Wide"));

    // One click changes the scale by 0.25: 1.0 goes to 1.25, and two clicks down give 0.75. The
    // maximum moves by the same step from 2.0 to 2.25 and then to 1.75.
    click(QStringLiteral("scaleUp"));
    QCOMPARE(view->scale(), 1.25);
    QTRY_COMPARE(item(QStringLiteral("scaleText"))->property("text").toString(), QStringLiteral("Scale 1.25"));
    click(QStringLiteral("scaleDown"));
    click(QStringLiteral("scaleDown"));
    QCOMPARE(view->scale(), 0.75);
    click(QStringLiteral("maxScaleUp"));
    QCOMPARE(view->maxScale(), 2.25);
    QTRY_COMPARE(item(QStringLiteral("maxScaleText"))->property("text").toString(), QStringLiteral("Max. 2.25"));
    click(QStringLiteral("maxScaleDown"));
    click(QStringLiteral("maxScaleDown"));
    QCOMPARE(view->maxScale(), 1.75);

    click(QStringLiteral("gridCheck"));
    QVERIFY(view->grid());
    QTRY_VERIFY(item(QStringLiteral("gridCheck"))->property("checked").toBool());
    // Clicked on and off again, which checks both directions and leaves the sound off.
    click(QStringLiteral("soundCheck"));
    QVERIFY(view->soundManager()->soundEnable());
    click(QStringLiteral("soundCheck"));
    QVERIFY(!view->soundManager()->soundEnable());

    // Each change is the current setting at once.
    QSettings settings;
    // The values come from a QSettings object made after the clicks. Nothing was applied or saved
    // in between, so each change must have been written when it was made.
    QCOMPARE(settings.value(QStringLiteral("Display/PanelType")).toString(), QStringLiteral("Wide"));
    QCOMPARE(settings.value(QStringLiteral("Display/Scale")).toDouble(), 0.75);
    QCOMPARE(settings.value(QStringLiteral("Display/MaxScale")).toDouble(), 1.75);
    QCOMPARE(settings.value(QStringLiteral("Display/Grid")).toBool(), true);
    // Put back for the tests that follow, because init() does not reset these two.
    view->setGrid(false);
    view->setMaxScale(2.0);
}

// Controls are added by a typed address (a wrong one is refused with a
// message) and removed with the button.
void tst_ConfigurationView::controlsAddedAndRemovedByHand()
{
    m_window->setMode(ConfigurationView::Remote);
    showWindow();
    RemoteControlManager *manager = m_window->controlManager();
    const int before = manager->count();
    // Only three parts, so it is refused. The list stays as it was, a message names the typed
    // text, and the text stays in the field for the user to correct.
    typeInto(QStringLiteral("controlAddress"), QStringLiteral("127.0.5"));
    click(QStringLiteral("addControlButton"));
    QCOMPARE(manager->count(), before);
    QVERIFY(logContains(QStringLiteral("\"127.0.5\" is not a control address")));
    QCOMPARE(item(QStringLiteral("controlAddress"))->property("text").toString(), QStringLiteral("127.0.5"));

    // Typing replaces what the field still holds from the refused attempt. Return adds the control
    // just as the button does.
    typeInto(QStringLiteral("controlAddress"), QStringLiteral("127.0.5.1"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QCOMPARE(manager->count(), before + 1);
    RemoteControl *added = manager->control(QStringLiteral("127.000.005.001"));
    QVERIFY(added);
    QCOMPARE(item(QStringLiteral("controlAddress"))->property("text").toString(), QString());
    QTRY_VERIFY(item(QStringLiteral("controlState"))->property("text").toString()
                    .startsWith(QStringLiteral("127.000.005.001: Not connected")));
    // The same control again is refused.
    typeInto(QStringLiteral("controlAddress"), QStringLiteral("127.0.5.1"));
    click(QStringLiteral("addControlButton"));
    QCOMPARE(manager->count(), before + 1);
    QVERIFY(logContains(QStringLiteral("127.0.5.1 is already in the list")));

    // Remove acts on the picked control. A control just added is picked by itself, as its details
    // shown above prove, so no row has to be clicked first.
    click(QStringLiteral("removeControlButton"));
    QCOMPARE(manager->count(), before);
    QVERIFY(!manager->control(QStringLiteral("127.000.005.001")));
    QTRY_COMPARE(item(QStringLiteral("controlState"))->property("text").toString(), QStringLiteral("No control picked"));
    QSettings settings;
    // QSettings keeps the length of an array in a "size" key. It must be back at the earlier
    // count, so that the removed control does not return when the list is next read.
    QCOMPARE(settings.value(QStringLiteral("ControlList/control/size")).toInt(), before);
}

// An application the program ran from its command line shows as running
// and stops from the window.
void tst_ConfigurationView::startedFromCommandLineShown()
{
    // What main() does for "ostrand -z pump.zgui".
    QByteArray image;
    // The application's resources are registered before the panel is given its qrc addresses, and
    // the registration object is kept until the end of the test, because the panel goes on loading
    // from them.
    QVERIFY(readGuiDefinitionFile(m_zgui, &image));
    RegisteredResource resource;
    QVERIFY(resource.registerImage(image, QString()));
    m_panel->setMainUrl(QUrl(QStringLiteral("qrc:/main.qml")));
    m_panel->setTranslationsUrl(QUrl(QStringLiteral("qrc:/translations")));
    m_panel->setSourceUrl(QUrl::fromLocalFile(m_zgui));
    m_panel->applyPanelChanges();
    // Called after the addresses are set and the panel changes applied, as it works with what was
    // set before. A failure in the address overrides would show in the check that follows.
    m_panel->setupViewer();
    QVERIFY(!m_panel->overridesFailed());
    m_panel->show();
    QSignalSpy running(m_window.get(), &ConfigurationView::runningApplicationChanged);
    // The window did not start this application, so it has to be told. From the path it makes the
    // application both its running and its selected one, in a single change signal; being selected
    // is what makes Run usable after the stop.
    m_window->setStartedApplication(m_zgui);
    QCOMPARE(running.size(), 1);
    QTRY_VERIFY(panelContent());

    showWindow();
    QTRY_COMPARE(item(QStringLiteral("runningLabel"))->property("text").toString(),
                 QStringLiteral("Running: pump.zgui"));
    QVERIFY(item(QStringLiteral("selectedLabel"))->property("text").toString().startsWith(QStringLiteral("pump.zgui")));
    QVERIFY(item(QStringLiteral("stopButton"))->property("enabled").toBool());
    click(QStringLiteral("stopButton"));
    QTRY_VERIFY(!m_window->runningApplication());
    QVERIFY(!m_panel->isVisible());
    QTRY_COMPARE(item(QStringLiteral("runningLabel"))->property("text").toString(), QStringLiteral("Nothing running"));
    // It runs again from the window.
    click(QStringLiteral("runButton"));
    QTRY_VERIFY(m_window->runningApplication());
    QTRY_VERIFY(panelContent());
}

// A control of the list with the named applications, made by hand: no
// control needs to answer.
RemoteControl *tst_ConfigurationView::addHandMadeControl(const QString &ip, const QString &name,
                                                         const QStringList &applications)
{
    // The smart pointer keeps the control until the list has accepted it. addControl() gives null
    // for one it refuses; the control is then destroyed here and the caller gets null, which the
    // tests check for.
    auto control = std::make_unique<RemoteControl>(ip, QStringLiteral("/apps"));
    control->setName(name);
    for (const QString &application : applications)
        control->addApplication(new RemoteApplication(application, QStringLiteral("/") + control->ip()
                                                                       + QStringLiteral("/apps/") + application));
    RemoteControl *added = m_window->controlManager()->addControl(control.get());
    if (added)
        control.release();
    return added;
}

void tst_ConfigurationView::configurationNamesLoadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("slash") << QStringLiteral("line 4/pump");
    QTest::newRow("backslash") << QStringLiteral("line 4\\pump");
    QTest::newRow("slash alone") << QStringLiteral("/");
    QTest::newRow("leading and doubled slashes") << QStringLiteral("//a//b/");
    QTest::newRow("percent") << QStringLiteral("50% speed");
    // This name already looks like the escaped form of another. The percent sign has to be escaped
    // too, or it would be decoded on reading and come back as a different name.
    QTest::newRow("escape look-alike") << QStringLiteral("a%2Fb%5c%25");
    QTest::newRow("markup and spaces") << QStringLiteral(" <b>x</b> ");
}

// Whatever the name, a saved configuration is one entry under its name,
// loads back exactly and leaves nothing else in the file.
void tst_ConfigurationView::configurationNamesLoadBack()
{
    QFETCH(QString, name);
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    m_window->setMode(ConfigurationView::Local);
    m_window->settingsManager()->addSetting(name);
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("Configurations"));
        // Exactly one group and no loose keys directly below "Configurations". This sees the first
        // level only, so a name split into nested groups could still pass here; the comparison of
        // identifier(0) below catches that.
        QCOMPARE(settings.childGroups().size(), 1);
        QVERIFY(settings.childKeys().isEmpty());
    }

    // Another window reads the list and loads it by its name.
    m_window.reset();
    m_window = std::make_unique<ConfigurationView>();
    m_window->setApplicationView(m_panel.get());
    m_panel->setConfigurationView(m_window.get());
    // The opposite of the saved mode, so that Local after the load comes from the configuration.
    m_window->setMode(ConfigurationView::Remote);
    SettingsManager *manager = m_window->settingsManager();
    QCOMPARE(manager->rowCount(), 1);
    QCOMPARE(manager->identifier(0), name);
    QVERIFY(manager->loadSetting(name));
    QVERIFY(logContains(QStringLiteral("Loading \"%1\" configuration").arg(name)));
    QCOMPARE(m_window->mode(), ConfigurationView::Local);
    QVERIFY(m_window->selectedApplication());
    QCOMPARE(m_window->selectedApplication()->filePath(), QFileInfo(m_zgui).filePath());
    QTRY_VERIFY(panelContent());
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("Configurations"));
        QCOMPARE(settings.childGroups().size(), 1);
        QVERIFY(settings.childKeys().isEmpty());
    }
    // Removed, it is gone from the file.
    m_window->stopApplication();
    manager->removeSetting(0);
    QSettings settings;
    settings.beginGroup(QStringLiteral("Configurations"));
    QVERIFY(settings.childGroups().isEmpty());
}

void tst_ConfigurationView::textsShownPlain_data()
{
    // Text items in list rows share one object name, so the row is named first and the text looked
    // up inside it. An empty row means that the name is looked up in the whole window.
    QTest::addColumn<QString>("row");  // the item holding the text (empty: the window)
    QTest::addColumn<QString>("text"); // the text item
    QTest::newRow("control name") << QStringLiteral("control_127.000.009.001") << QStringLiteral("controlText");
    QTest::newRow("control details") << QString() << QStringLiteral("controlState");
    QTest::newRow("application name") << QStringLiteral("application_<h1>Line 1</h1>")
                                      << QStringLiteral("applicationText");
    QTest::newRow("selected application") << QString() << QStringLiteral("selectedLabel");
    QTest::newRow("configuration name") << QString() << QStringLiteral("configurationText");
    QTest::newRow("message") << QString() << QStringLiteral("messageRow");
}

// Names from a control and texts from files are data: shown as they are,
// never as markup, and they never outgrow their rows.
void tst_ConfigurationView::textsShownPlain()
{
    QFETCH(QString, row);
    QFETCH(QString, text);
    const QString markup = QStringLiteral("<h1>Line 1</h1>");
    m_window->setMode(ConfigurationView::Remote);
    // Control and application both get the heading markup as their name, and the log and the saved
    // configuration get it too, so one setup serves all rows of the table.
    RemoteControl *control = addHandMadeControl(QStringLiteral("127.0.9.1"), markup, {markup});
    QVERIFY(control);
    m_window->selectApplication(control->application(0));
    // A local application is selected for the save, so that the configuration entry needs no
    // control. Afterwards the remote one is selected again, since its marked-up name is what
    // "selectedLabel" has to show.
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    m_window->settingsManager()->addSetting(markup);
    m_window->selectApplication(control->application(0));
    MessageLog::logGlobalMessage(markup);
    showWindow();
    click(QStringLiteral("control_127.000.009.001"));
    QQuickItem *holder = row.isEmpty() ? m_window->rootObject() : item(row);
    QVERIFY2(holder, qPrintable(row));
    QQuickItem *label = HostTest::findItem(holder, text);
    // All log rows have the same object name, and the list creates only rows near the visible
    // part. The test therefore waits until the view is at its end and then takes the row whose
    // text ends with the markup; anything the log puts in front is allowed for.
    if (text == QLatin1String("messageRow")) {
        // The newest row of the log.
        QQuickItem *log = item(QStringLiteral("messageLogView"));
        QTRY_VERIFY(log->property("atYEnd").toBool());
        const QList<QQuickItem *> rows = log->property("contentItem").value<QQuickItem *>()->childItems();
        label = nullptr;
        for (QQuickItem *candidate : rows) {
            if (candidate->property("text").toString().endsWith(markup))
                label = candidate;
        }
    }
    QVERIFY2(label, qPrintable(text));
    // Only containment is asked for, because some of these texts carry more than the name, such as
    // the address and state of a control.
    QTRY_VERIFY(label->property("text").toString().contains(markup));
    QCOMPARE(label->property("textFormat").toInt(), 0); // Text.PlainText
    // One line of the text's own size, as the rows are laid out for.
    QVERIFY2(label->property("contentHeight").toReal() < 24,
             qPrintable(QString::number(label->property("contentHeight").toReal())));
}

// Clicking another control shows its applications; the application picked
// stays picked until the user picks another (a click, or the arrow keys).
void tst_ConfigurationView::selectionFollowsOnlyTheUser()
{
    m_window->setMode(ConfigurationView::Remote);
    // Two controls whose applications have no name in common, so that the name of a row tells
    // which control's list is on show.
    RemoteControl *first = addHandMadeControl(QStringLiteral("127.0.8.1"), QStringLiteral("first"),
                                              {QStringLiteral("Alpha"), QStringLiteral("Beta")});
    RemoteControl *second = addHandMadeControl(QStringLiteral("127.0.8.2"), QStringLiteral("second"),
                                               {QStringLiteral("Gamma"), QStringLiteral("Delta")});
    QVERIFY(first && second);
    showWindow();
    click(QStringLiteral("control_127.000.008.001"));
    QTRY_VERIFY(item(QStringLiteral("application_Beta")));
    click(QStringLiteral("application_Beta"));
    QTRY_COMPARE(m_window->selectedApplication(), first->application(QStringLiteral("Beta")));

    // Made after the first pick, so the counts below are of changes nobody asked for. Showing
    // another control replaces the rows of the application list and with them its current row, and
    // that must not be taken for a choice.
    QSignalSpy selected(m_window.get(), &ConfigurationView::selectedApplicationChanged);
    click(QStringLiteral("control_127.000.008.002"));
    QTRY_VERIFY(item(QStringLiteral("application_Gamma")));
    // Lets queued work run first; an unwanted selection arriving one turn later would otherwise go
    // unnoticed.
    QCoreApplication::processEvents();
    QCOMPARE(m_window->selectedApplication(), first->application(QStringLiteral("Beta")));
    QCOMPARE(selected.size(), 0);
    click(QStringLiteral("control_127.000.008.001"));
    QTRY_VERIFY(item(QStringLiteral("application_Alpha")));
    QCOMPARE(m_window->selectedApplication(), first->application(QStringLiteral("Beta")));
    QCOMPARE(selected.size(), 0);

    // The keys still pick, in the list the user looks at.
    click(QStringLiteral("control_127.000.008.002"));
    QTRY_VERIFY(item(QStringLiteral("application_Gamma")));
    click(QStringLiteral("application_Delta"));
    QTRY_COMPARE(m_window->selectedApplication(), second->application(QStringLiteral("Delta")));
    // Down leads from Delta to Gamma although Gamma was added first, so the order on show is not
    // the order of adding. Unlike the change of list above, a move made with the keys does select.
    QTest::keyClick(m_window.get(), Qt::Key_Down);
    QTRY_COMPARE(m_window->selectedApplication(), second->application(QStringLiteral("Gamma")));
}

// The log keeps its newest row in view: rows logged while the window was
// hidden, rows logged while it shows, and a long row, which wraps to be read
// whole.
void tst_ConfigurationView::messageLogShowsNewestRow()
{
    // Enough rows to go well past the view's height, logged before the QML exists. The view has to
    // find its way to the end when it is created, not only when a row arrives.
    for (int i = 0; i < 40; ++i)
        MessageLog::logGlobalMessage(QStringLiteral("hidden row %1").arg(i));
    showWindow();
    QQuickItem *log = item(QStringLiteral("messageLogView"));
    QVERIFY(log);
    const QRectF view = log->mapRectToScene(QRectF(0, 0, log->width(), log->height()));
    // The newest row is the visible one furthest down. The children of a list's content item come
    // in no useful order and may include items that are not log rows, hence the tests for name and
    // visibility. Null when no row exists yet.
    const auto newestRow = [log]() -> QQuickItem * {
        QQuickItem *newest = nullptr;
        const QList<QQuickItem *> rows = log->property("contentItem").value<QQuickItem *>()->childItems();
        for (QQuickItem *row : rows) {
            if (row->objectName() == QLatin1String("messageRow") && row->isVisible()
                && (!newest || row->y() > newest->y()))
                newest = row;
        }
        return newest;
    };
    // True only if the newest row ends with the given text, lies wholly inside the view and is not
    // elided. Only the end is compared, so the log may put something in front. It looks the row up
    // on each call, because waiting repeats it while rows are still changing.
    const auto shownWhole = [&](const QString &tail) {
        QQuickItem *row = newestRow();
        if (!row || !row->property("text").toString().endsWith(tail))
            return false;
        const QRectF rect = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        return view.contains(rect) && !row->property("truncated").toBool();
    };
    QTRY_VERIFY(shownWhole(QStringLiteral("hidden row 39")));
    // Text is drawn in the newest row's place.
    const QImage grab = m_window->grabWindow();
    const QRectF rect = newestRow()->mapRectToScene(QRectF(0, 0, newestRow()->width(), newestRow()->height()));
    // Geometry alone does not show that the text is painted. Pixels darker than mid-grey are
    // counted in the first 200 columns of the row; more than 20 means letters and not just a line
    // or a stray edge.
    int dark = 0;
    for (int y = int(rect.top()); y < int(rect.bottom()); ++y) {
        for (int x = int(rect.left()); x < int(rect.left()) + 200; ++x)
            dark += qGray(grab.pixel(x, y)) < 128 ? 1 : 0;
    }
    QVERIFY2(dark > 20, qPrintable(QString::number(dark)));

    for (int i = 0; i < 5; ++i)
        MessageLog::logGlobalMessage(QStringLiteral("shown row %1").arg(i));
    QTRY_VERIFY(shownWhole(QStringLiteral("shown row 4")));

    // 30 times 12 characters and 9 more make 369, far too long for one line. The row must wrap,
    // and the view must still scroll to its very end, where "end of it" stands.
    const QString longLine = QStringLiteral("a long line ").repeated(30) + QStringLiteral("end of it");
    MessageLog::logGlobalMessage(longLine);
    QTRY_VERIFY(shownWhole(QStringLiteral("end of it")));
    QVERIFY(newestRow()->property("lineCount").toInt() > 1);
}

// Remove forgets the control's password: the session's copy (or the secret
// store's entry) and an old entry of its address in a saved configuration.
void tst_ConfigurationView::removeForgetsPassword()
{
    m_window->setMode(ConfigurationView::Remote);
    RemoteControl *control = addHandMadeControl(QStringLiteral("127.0.7.1"), QString(), {});
    QVERIFY(control);
    const QString ip = control->ip();
    // Stored under the control's padded address, as the next line confirms. Without that check, an
    // empty store at the end would prove nothing.
    control->setCredentials(QStringLiteral("operator"), QStringLiteral("secret"));
    QCOMPARE(StoreTest::load(ip).password, QStringLiteral("secret"));
    {
        QSettings settings;
        // An entry in the old scrambled form, in a configuration that the window itself never
        // loaded. Removing the control has to search the stored configurations by address, not
        // just those in use.
        settings.setValue(QStringLiteral("Configurations/line 7/Control/IP"), ip);
        settings.setValue(QStringLiteral("Configurations/line 7/Control/ID"), control->scrambleCredentials());
    }
    showWindow();
    click(QStringLiteral("control_127.000.007.001"));
    // Remove works on the picked control, so the test waits until the details show this one.
    QTRY_VERIFY(item(QStringLiteral("controlState"))->property("text").toString().startsWith(ip));
    click(QStringLiteral("removeControlButton"));
    QTRY_VERIFY(!m_window->controlManager()->control(ip));
    QVERIFY(StoreTest::load(ip).isEmpty());
    QSettings settings;
    // The scrambled credentials are gone although the configuration itself was not removed by the
    // user.
    QVERIFY(!settings.contains(QStringLiteral("Configurations/line 7/Control/ID")));
}

// A control's name is data of any length: a very long one is elided in the
// details line, and the state after it stays on the window, whole.
void tst_ConfigurationView::longControlNameKeepsStateShown()
{
    m_window->setMode(ConfigurationView::Remote);
    // 60000 characters cannot fit at any window size, so the name has to give way in the line and
    // not the state behind it.
    const QString name = QString(60000, QLatin1Char('N'));
    RemoteControl *control = addHandMadeControl(QStringLiteral("127.0.7.5"), name, {});
    QVERIFY(control);
    showWindow();
    click(QStringLiteral("control_127.000.007.005"));
    QQuickItem *line = item(QStringLiteral("controlState"));
    QVERIFY(line);
    // The line's text property carries the full content, address, name and state, even though the
    // window shows the name shortened. This is what the other tests read.
    QTRY_VERIFY(line->property("text").toString().startsWith(control->ip() + QStringLiteral(" (NNNN")));
    const QString whole = line->property("text").toString();
    QVERIFY2(whole.endsWith(QStringLiteral(": Not connected")), qPrintable(whole.right(40)));

    // The line is drawn by two items: one for address and name, which may be elided, and one for
    // the state, which may not. Eliding a single text at its end would have cut off the state.
    QQuickItem *who = item(QStringLiteral("controlStateWho"));
    QQuickItem *state = item(QStringLiteral("controlStateText"));
    QVERIFY(who && state);
    QVERIFY(who->property("truncated").toBool());
    QCOMPARE(state->property("text").toString(), QStringLiteral(": Not connected"));
    QVERIFY(!state->property("truncated").toBool());
    const QRectF lineRect = line->mapRectToScene(line->boundingRect());
    const QRectF whoRect = who->mapRectToScene(who->boundingRect());
    const QRectF stateRect = state->mapRectToScene(state->boundingRect());
    // At least as wide as the text needs, so it is not clipped. The further checks keep it inside
    // its line and window and to the right of the name, with no overlap.
    QVERIFY(stateRect.width() >= state->implicitWidth());
    QVERIFY2(lineRect.contains(stateRect), "the state lies outside its line");
    QVERIFY(whoRect.right() <= stateRect.left());
    QVERIFY(QRectF(QPointF(0, 0), QSizeF(m_window->size())).contains(stateRect));

    // The state is drawn: its place on the window holds dark text pixels.
    const QImage grab = m_window->grabWindow();
    // Rounded outwards to whole pixels and then limited to the image, because reading a pixel
    // outside a QImage is an error. An empty result would make the count below meaningless, so it
    // is ruled out first.
    const QRect area = stateRect.toAlignedRect().intersected(grab.rect());
    QVERIFY(!area.isEmpty());
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(grab.pixel(x, y)) < 128 ? 1 : 0;
    QVERIFY2(dark > 20, qPrintable(QStringLiteral("%1 dark pixels where the state is drawn").arg(dark)));
}

void tst_ConfigurationView::savedConfigurationUsesListedControl_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("oldCredentials");
    QTest::addColumn<int>("controlsMade");
    // controlsMade counts how often a control is built through the record factory, and not how
    // many end up in the list: that number is one in all the rows.
    QTest::newRow("listed") << true << false << 0;
    // Only a control made from the settings can take over credentials kept
    // in the old scrambled form, for the listed one.
    QTest::newRow("listed, old scrambled credentials") << true << true << 1;
    QTest::newRow("not listed") << false << false << 1;
}

// A saved configuration whose control is in the list uses the listed control
// as it is: no control is made from the settings only to be compared and
// dropped (a control made opens its link to the control at once).
void tst_ConfigurationView::savedConfigurationUsesListedControl()
{
    QFETCH(bool, listed);
    QFETCH(bool, oldCredentials);
    QFETCH(int, controlsMade);
    // Normalised once, as the list, the settings and the credential store are all addressed by
    // this padded form in the test.
    const QString ip = RemoteControl::normalizeIp(QStringLiteral("127.0.7.9"));
    RemoteControl *listedControl = listed ? addHandMadeControl(ip, QString(), {QStringLiteral("Pump")}) : nullptr;
    QCOMPARE(bool(listedControl), listed);
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("Configurations/line 9"));
        // Written by hand in the stored layout: mode 1 is Remote, and the two Type numbers tell
        // the loader which class to create for each record. The application's path has the same
        // form as the one addHandMadeControl() builds.
        settings.setValue(QStringLiteral("Mode"), 1);
        settings.setValue(QStringLiteral("Application/Type"), int(RemoteApplication::RecordType));
        settings.setValue(QStringLiteral("Application/Name"), QStringLiteral("Pump"));
        settings.setValue(QStringLiteral("Application/FilePath"),
                          QLatin1Char('/') + ip + QStringLiteral("/apps/Pump"));
        settings.setValue(QStringLiteral("Control/Type"), int(RemoteControl::RecordType));
        settings.setValue(QStringLiteral("Control/IP"), ip);
        if (oldCredentials) {
            // A temporary control serves only to produce the scrambled text. It then forgets the
            // credentials again, so that none are left in the store and the user name found at the
            // end can only have come from the settings.
            RemoteControl withCredentials(ip, QStringLiteral("/apps"));
            withCredentials.setCredentials(QStringLiteral("operator"), QStringLiteral("old-secret"));
            const QString scrambled = withCredentials.scrambleCredentials();
            withCredentials.forgetCredentials();
            settings.setValue(QStringLiteral("Control/ID"), scrambled);
        }
    }
    int made = 0;
    // Replaces the registered factory for RemoteControl by one that counts. It follows the
    // factory's contract: a copy when given a control, a new empty one when given null or another
    // type. Copies count as well, since a copied control would also open a link.
    RecordTypes::registerType(
        QByteArray(RemoteControl::staticMetaObject.className()),
        [&made](const QObject *from) -> QObject * {
            ++made;
            if (const auto *source = qobject_cast<const RemoteControl *>(from))
                return new RemoteControl(*source);
            return new RemoteControl;
        },
        RemoteControl::RecordType);
    // Undoes the three things that would outlast the test: the counting factory, which refers to a
    // local variable, the hand-written settings entry and the stored credentials. The address is
    // captured by value.
    const auto restore = qScopeGuard([ip] {
        RecordTypes::registerType<RemoteControl>(RemoteControl::RecordType);
        QSettings().remove(QStringLiteral("Configurations/line 9"));
        CredentialStore::remove(ip);
    });

    // The window's manager was made before this entry was written, so loading by name has to look
    // in the settings and not only in the rows it read at the start.
    QVERIFY(m_window->settingsManager()->loadSetting(QStringLiteral("line 9")));
    QCOMPARE(made, controlsMade);
    auto *application = qobject_cast<RemoteApplication *>(m_window->selectedApplication());
    QVERIFY(application);
    RemoteControl *used = m_window->controlManager()->control(ip);
    QVERIFY(used);
    // One control in each case: an entry for a listed address must not add a second. For a listed
    // control the pointer has to be the same too, not just the address.
    QCOMPARE(m_window->controlManager()->count(), 1);
    QCOMPARE(application->name(), QStringLiteral("Pump"));
    if (listed)
        QCOMPARE(used, listedControl);
    // With old credentials, the control made from the settings hands them to the listed one, which
    // so gains a user name. Without them the name stays empty.
    QCOMPARE(used->user(), oldCredentials ? QStringLiteral("operator") : QString());
}

// Load of a saved configuration whose application's device has a plain
// address: the click returns with the address pop-up open and drawn; Load and
// Run wait, disabled and refused, while it is open; the application loads
// and shows once the user has typed an address and clicked OK, and no
// nested loop ran meanwhile.
void tst_ConfigurationView::addressPopupFromLoad_data()
{
    QTest::addColumn<bool>("whileRunning");
    QTest::newRow("nothing running") << false;
    // The configuration window opened beside the panel of a running
    // application, by the panel's configuration key.
    QTest::newRow("beside a running application") << true;
}

void tst_ConfigurationView::addressPopupFromLoad()
{
    QFETCH(bool, whileRunning);
    // Another application than in the other tests: one with a device address that the user has to
    // confirm or replace before it can load.
    const QString zgui =
        HostTest::writeGuiDefinition(QStringLiteral(ADDRESSAPP_RCC), m_dir.path(), QStringLiteral("address.zgui"));
    QVERIFY(!zgui.isEmpty());
    m_window->setMode(ConfigurationView::Local);
    QVERIFY(m_window->selectLocalApplication(zgui));
    m_window->settingsManager()->addSetting(QStringLiteral("address"));
    QCOMPARE(m_window->settingsManager()->rowCount(), 1);
    // The window is given its QML but not shown; it comes up through the panel's configuration
    // key, as it would for a user. The pump is then running when the other application is loaded.
    if (whileRunning) {
        m_window->setSource(QUrl::fromLocalFile(HostPaths::hostQmlFolder() + QStringLiteral("/ConfigurationView.qml")));
        QVERIFY(m_window->selectLocalApplication(m_zgui));
        QVERIFY(m_window->runApplication(m_window->selectedApplication()));
        QTRY_VERIFY(panelContent());
        QTRY_VERIFY(m_panel->isExposed());
        QQuickItem *key = findItem(m_panel->contentItem(), QStringLiteral("configurationKey"));
        QVERIFY(key);
        QTest::mouseClick(m_panel.get(), Qt::LeftButton, Qt::NoModifier, centreOf(key));
        QTRY_VERIFY(m_window->isExposed());
        QVERIFY(m_panel->isVisible());
    } else {
        showWindow();
    }
    QSignalSpy awaiting(m_window.get(), &ConfigurationView::awaitingAddressesChanged);
    // Set up before the click, so that a loop started inside the click's handling is seen as well.
    // It watches only while the panel is waiting for addresses.
    NestedLoopWatcher watch([this] { return m_panel->isLoadingOverrides(); });
    click(QStringLiteral("loadConfiguration"));
    // Checked directly after the click, with no waiting: the load has been started and announced,
    // and control is already back here. A handler that ran the pop-up in its own loop would not
    // have returned yet.
    QVERIFY(m_panel->isLoadingOverrides());
    QVERIFY(m_window->isAwaitingAddresses());
    QCOMPARE(awaiting.size(), 1);
    QQuickView *popup = m_panel->overridesPopup();
    QTRY_VERIFY(popup->isExposed());
    QString why;
    QTRY_VERIFY2(HostTest::addressPopupDrawn(popup, &why), qPrintable(why));

    // Load and Run wait: disabled, and refused when asked all the same.
    QTRY_VERIFY(!item(QStringLiteral("loadConfiguration"))->property("enabled").toBool());
    QVERIFY(!item(QStringLiteral("runButton"))->property("enabled").toBool());
    // The click on the disabled button must log nothing, while the two direct calls are refused
    // with one message each: three attempts, two new rows.
    const int firstRow = MessageLog::instance()->rowCount();
    click(QStringLiteral("loadConfiguration"));
    QVERIFY(!m_window->settingsManager()->loadSetting(0));
    Application *selected = m_window->selectedApplication();
    QVERIFY(selected);
    QVERIFY(!m_window->runApplication(selected));
    QCOMPARE(MessageLog::instance()->rowCount(), firstRow + 2);
    QVERIFY(popup->isVisible());
    QCOMPARE(awaiting.size(), 1);
    // The configuration window stays while the addresses are asked for.
    QVERIFY(m_window->isVisible());

    // OK lets the waiting load go on. The awaiting signal then comes a second time, once for the
    // beginning and once for the end, which is how the buttons know when to be enabled again.
    QVERIFY(HostTest::answerAddressPopup(popup, QStringLiteral("192.168.1.5")));
    QTRY_VERIFY(!m_panel->isLoadingOverrides());
    QCOMPARE(awaiting.size(), 2);
    QVERIFY(!m_panel->overridesFailed());
    QQuickItem *loader = m_panel->loader();
    QVERIFY(loader);
    QTRY_VERIFY(loader->property("item").value<QQuickItem *>());
    QCOMPARE(loader->property("item").value<QQuickItem *>()->objectName(), QStringLiteral("addressApplication"));
    QCOMPARE(QZPellexProxy::getNewIP(QStringLiteral("10.0.0.1")), QStringLiteral("192.168.1.5"));
    QCOMPARE(m_window->runningApplication(), selected);
    QTRY_VERIFY(!m_window->isVisible());
    QVERIFY(m_panel->isVisible());
    QTRY_VERIFY(item(QStringLiteral("loadConfiguration"))->property("enabled").toBool());
    // Without at least one observed turn of the event loop, "no nested loop" would hold trivially.
    QVERIFY(watch.turns() > 0);
    QVERIFY2(watch.nested() == 0, qPrintable(watch.report()));
    QVERIFY(m_window->stopApplication());
}

void tst_ConfigurationView::hostTranslation_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("warns");
    // English needs no file of its own: the program has its English texts.
    QTest::newRow("en") << QStringLiteral("en") << false;
    QTest::newRow("en_GB") << QStringLiteral("en_GB") << false;
    QTest::newRow("de without a file") << QStringLiteral("de") << true;
}

// The host's translation follows the per-user language; the plural forms of
// its English texts serve whatever the language, below its own file.
void tst_ConfigurationView::hostTranslation()
{
    QFETCH(QString, language);
    QFETCH(bool, warns);
    // Written before the window is recreated, because the language is read while the window is
    // being made. The guard removes the key again, which cleanup() does not do.
    QSettings().setValue(QStringLiteral("Translations/Current"), language);
    const auto restore = qScopeGuard([] { QSettings().remove(QStringLiteral("Translations/Current")); });
    // Must match the program's warning to the letter. In the row that expects it, ignoreMessage()
    // also fails the test if the warning does not come; in the others, failOnWarning() fails it if
    // it does.
    const char *warning = "Error loading Ostrand translation file.";
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, warning);
    else
        QTest::failOnWarning(warning);
    recreateWindow();
    // Only the language part is compared, so "en_GB" gives "en" and the country of the resulting
    // locale is left open.
    QCOMPARE(QLocale().name().left(2), language.left(2));
    // English uses the plural for 0 and for 2 and the singular for 1 alone. In the "de" row the
    // same English forms are expected, since no German file covers them.
    QCOMPARE(QObject::tr("Loaded %n application(s)", nullptr, 0), QStringLiteral("Loaded 0 applications"));
    QCOMPARE(QObject::tr("Loaded %n application(s)", nullptr, 1), QStringLiteral("Loaded 1 application"));
    QCOMPARE(QObject::tr("Loaded %n application(s)", nullptr, 2), QStringLiteral("Loaded 2 applications"));
}

// Every text the window shows goes through translation, except data: names
// and files from controls and configurations, log rows, platform names.
void tst_ConfigurationView::windowTextsTranslated()
{
    MarkingTranslator translator;
    // Installed before the window is recreated, since texts such as the title are fetched when it
    // is made. The guard is declared after the translator and so runs before it is destroyed.
    QCoreApplication::installTranslator(&translator);
    const auto remove = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    recreateWindow();
    QVERIFY(m_window->title().startsWith(MarkingTranslator::mark));
    QVERIFY(addHandMadeControl(QStringLiteral("127.0.6.1"), QStringLiteral("Pump house"), {QStringLiteral("Alpha")}));
    showWindow();
    click(QStringLiteral("control_127.000.006.001"));
    QTRY_VERIFY(item(QStringLiteral("application_Alpha")));

    // Items whose text is data, left out by the name of the owner that collectTexts() reports. The
    // list holds "controlStateWho" but not the state beside it, which is the program's own text
    // and must be translated.
    const QStringList dataItems{QStringLiteral("controlText"), QStringLiteral("applicationText"),
                                QStringLiteral("configurationText"), QStringLiteral("configurationDescription"),
                                QStringLiteral("messageRow"), QStringLiteral("controlStateWho")};
    // Platform and panel names are left out by their text, as their buttons are named after them.
    // The same words appearing anywhere else in the window would be left out too.
    const QStringList names = m_window->viewManager()->property("platforms").toStringList()
                              + m_window->viewManager()->property("panels").toStringList();
    int translated = 0;
    for (ConfigurationView::Mode mode : {ConfigurationView::Remote, ConfigurationView::Local}) {
        m_window->setMode(mode);
        QList<QPair<QString, QString>> texts;
        collectTexts(m_window->rootObject(), QString(), &texts);
        for (const auto &[owner, text] : std::as_const(texts)) {
            // Signs and numbers such as "+" or "1.25" have no letters and need no translation.
            const bool words = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
            if (!words || dataItems.contains(owner) || names.contains(text))
                continue;
            QVERIFY2(text.contains(MarkingTranslator::mark), qPrintable(owner + QStringLiteral(": ") + text));
            ++translated;
        }
    }
    // Guards against an empty pass: if the walk found hardly any texts, the loop above would have
    // nothing to fail on. Texts are counted once for each mode, so most count twice.
    QVERIFY(translated > 30);
}

// The window with a control in the list, picked, so its details take input.
void tst_ConfigurationView::showWindowWithControl()
{
    QVERIFY(addHandMadeControl(QStringLiteral("127.0.5.1"), QStringLiteral("press"), {QStringLiteral("Alpha")}));
    showWindow();
    click(QStringLiteral("control_127.000.005.001"));
    // The detail fields are enabled only for a picked control. Waiting for that matters to the Tab
    // tests, because a disabled field is passed over.
    QTRY_VERIFY(item(QStringLiteral("controlUser"))->isEnabled());
}

// Moves the keyboard focus with Tab until it is in the named item.
void tst_ConfigurationView::tabTo(const QString &name)
{
    // Stops as soon as the focus is in the item, without a key press if it is there already. The
    // limit of 60 is more than one round of the window, so a name Tab never reaches ends in the
    // failed comparison below and not in an endless loop.
    for (int step = 0; step < 60 && focusName(m_window.get()) != name; ++step)
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QCOMPARE(focusName(m_window.get()), name);
}

// Tab walks the controls in the order they are laid out (top to bottom, left
// pane before right pane), skipping those disabled; Shift+Tab walks back.
void tst_ConfigurationView::tabFollowsVisualOrder()
{
    showWindowWithControl();
    // The full order as laid out, the disabled ones included. Platforms and panels are read from
    // the view manager, so this list need not change when a platform is added.
    QStringList order{QStringLiteral("modeLocal"), QStringLiteral("modeRemote"), QStringLiteral("controlAddress"),
                      QStringLiteral("addControlButton"), QStringLiteral("controlList"),
                      QStringLiteral("controlUser"), QStringLiteral("controlPassword"),
                      QStringLiteral("connectButton"), QStringLiteral("disconnectButton"),
                      QStringLiteral("removeControlButton"), QStringLiteral("remoteApplicationList"),
                      QStringLiteral("runButton"), QStringLiteral("stopButton")};
    const QStringList platforms = m_window->viewManager()->property("platforms").toStringList();
    for (const QString &platform : platforms)
        order << QStringLiteral("platform_") + platform;
    const QStringList panels = m_window->viewManager()->property("panels").toStringList();
    for (const QString &panel : panels)
        order << QStringLiteral("panel_") + panel;
    order << QStringLiteral("scaleDown") << QStringLiteral("scaleUp") << QStringLiteral("maxScaleDown")
          << QStringLiteral("maxScaleUp") << QStringLiteral("gridCheck") << QStringLiteral("soundCheck")
          << QStringLiteral("applyButton") << QStringLiteral("configurationName") << QStringLiteral("saveButton")
          << QStringLiteral("configurationList");
    // What Tab should really visit. isEnabled() takes the parents into account, so a control in a
    // disabled pane is left out as well.
    QStringList expected;
    for (const QString &name : std::as_const(order)) {
        QQuickItem *control = item(name);
        QVERIFY2(control, qPrintable(name));
        if (control->isEnabled())
            expected << name;
    }
    // Nothing picked and nothing running: run and stop are left out.
    QVERIFY(!expected.contains(QStringLiteral("runButton")));
    QVERIFY(expected.contains(QStringLiteral("connectButton")));

    QStringList forward;
    // One step more than there are stops. With three stops A, B and C the result must be A, B, C,
    // A: the first Tab enters at the first control, and the last one wraps round.
    for (int step = 0; step <= expected.size(); ++step) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        forward << focusName(m_window.get());
    }
    QCOMPARE(forward, expected + QStringList{expected.first()});

    QStringList backward;
    // Begins at the first control, where the forward walk ended. Going back from A therefore gives
    // C, B, A, which is exactly the expected order reversed.
    for (int step = 0; step < expected.size(); ++step) {
        QTest::keyClick(m_window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward << focusName(m_window.get());
    }
    QStringList reversed(expected.crbegin(), expected.crend());
    QCOMPARE(backward, reversed);
}

void tst_ConfigurationView::keysPressFocusedControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::newRow("button, Space") << QStringLiteral("modeLocal") << int(Qt::Key_Space);
    QTest::newRow("button, Return") << QStringLiteral("modeLocal") << int(Qt::Key_Return);
    QTest::newRow("button, Enter") << QStringLiteral("modeLocal") << int(Qt::Key_Enter);
    QTest::newRow("check box, Space") << QStringLiteral("gridCheck") << int(Qt::Key_Space);
}

// Space, Return and Enter do what a click does on the focused control.
void tst_ConfigurationView::keysPressFocusedControl()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    // The window starts in Remote, so that pressing "modeLocal" makes a difference.
    m_window->setMode(ConfigurationView::Remote);
    const bool grid = viewProperties()->grid();
    showWindow();
    tabTo(control);
    QTest::keyClick(m_window.get(), Qt::Key(key));
    if (control == QLatin1String("modeLocal")) {
        QTRY_COMPARE(m_window->mode(), ConfigurationView::Local);
    } else {
        QTRY_COMPARE(viewProperties()->grid(), !grid);
        // A second press brings the grid back, which also shows that the key toggles and leaves
        // the shared setting as it was.
        QTest::keyClick(m_window.get(), Qt::Key(key));
        QTRY_COMPARE(viewProperties()->grid(), grid);
    }
}

void tst_ConfigurationView::focusIsDrawn_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("button") << QStringLiteral("applyButton");
    // "modeRemote" is the checked one because the test sets Remote mode. A checked button is
    // coloured already, so its focus has to show on top of that.
    QTest::newRow("checked button") << QStringLiteral("modeRemote");
    QTest::newRow("check box") << QStringLiteral("soundCheck");
    QTest::newRow("text field") << QStringLiteral("controlAddress");
    QTest::newRow("list") << QStringLiteral("controlList");
}

// The control with the keyboard focus looks different from itself without it.
void tst_ConfigurationView::focusIsDrawn()
{
    QFETCH(QString, control);
    m_window->setMode(ConfigurationView::Remote);
    showWindow();
    QQuickItem *target = item(control);
    QVERIFY(target);
    const QRect area = target->mapRectToScene(QRectF(0, 0, target->width(), target->height())).toAlignedRect();
    // Taken before any Tab press, while the item lacks the focus. Only the item's own rectangle is
    // compared, so a change elsewhere in the window cannot stand in for a visible focus.
    const QImage unfocused = m_window->grabWindow().copy(area);
    tabTo(control);
    QVERIFY(target->hasActiveFocus());
    QTRY_VERIFY(m_window->grabWindow().copy(area) != unfocused);
}

// Each control a user reaches with Tab tells a screen reader what it is and
// what it is called.
void tst_ConfigurationView::controlsNamedForScreenReaders()
{
    // A saved configuration and a picked control fill the lists, so the stops are checked in the
    // state in which the user works with them.
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    m_window->settingsManager()->addSetting(QStringLiteral("line 1"));
    showWindowWithControl();
    QList<QQuickItem *> stops;
    collectTabStops(m_window->rootObject(), &stops);
    // Makes sure the walk found the window's controls; with an empty list the loop below would
    // check nothing.
    QVERIFY(stops.size() > 25);
    for (QQuickItem *stop : std::as_const(stops)) {
        // A text field is read through the text input that takes its focus.
        QQuickItem *target = stop;
        if (QQuickItem *input = stop->property("input").value<QQuickItem *>())
            target = input;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(target);
        QVERIFY2(accessible, qPrintable(stop->objectName()));
        // Qt gives a password field no name, so that it never reads the
        // password out; the field says what it is for in its description.
        const QString name = accessible->state().passwordEdit ? accessible->text(QAccessible::Description)
                                                              : accessible->text(QAccessible::Name);
        QVERIFY2(!name.trimmed().isEmpty(), qPrintable(stop->objectName()));
        // The role tells the reader how the item is operated. Any other role means that an item
        // takes the focus without saying whether it is to be pressed, ticked, typed into or moved
        // through.
        const QAccessible::Role role = accessible->role();
        QVERIFY2(role == QAccessible::Button || role == QAccessible::CheckBox || role == QAccessible::EditableText
                     || role == QAccessible::List,
                 qPrintable(stop->objectName() + QStringLiteral(": ") + name));
    }
    // The spoken name has to be words that say what the button does, whatever short sign it is
    // drawn with.
    QCOMPARE(QAccessible::queryAccessibleInterface(item(QStringLiteral("scaleUp")))->text(QAccessible::Name),
             QStringLiteral("Larger scale"));
    QAccessibleInterface *password = QAccessible::queryAccessibleInterface(
        item(QStringLiteral("controlPassword"))->property("input").value<QQuickItem *>());
    QVERIFY(password->state().passwordEdit);
    QCOMPARE(password->text(QAccessible::Description), QStringLiteral("Password"));
    // The checked state must reach the screen reader as well as the screen. No mode is set in this
    // test, so it relies on a new window starting in Remote.
    QVERIFY(QAccessible::queryAccessibleInterface(item(QStringLiteral("modeRemote")))->state().checked);
}

// The test class has Q_OBJECT and is defined in a .cpp file, so its meta-object code has to be
// included after it, as the last line does. Without that the slots could not be found or linked.
HOST_TEST_MAIN(tst_ConfigurationView)
#include "tst_configurationview.moc"
