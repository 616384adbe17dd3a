#include "application.h"
#include "applicationview.h"
#include "configurationview.h"
#include "hostpaths.h"
#include "hosttestsupport.h"
#include "messagelog.h"
#include "settingsmanager.h"
#include "viewproperties.h"

#include <qzswitchoverevent.h>

#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>

namespace {
using HostTest::findItem;

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

QStringList logTexts()
{
    QStringList texts;
    MessageLog *log = MessageLog::instance();
    for (int row = 0; row < log->rowCount(); ++row)
        texts << log->index(row, 0).data().toString();
    return texts;
}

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

class tst_ConfigurationView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void messageBoxText();
    void selectLocalApplication_data();
    void selectLocalApplication();
    void runStopAndSwitch();
    void stopOtherRecordRefused();
    void qmlWindowDrivesRun();
    void savedConfigurations();
    void savedConfigurationEdgeCases();
    void earlierConfigurationsListed();
    void switchoverEvents();
    void panelAsksForConfiguration();
    void scaleFollowsViewSettings();

private:
    QQuickItem *panelContent() const;
    std::unique_ptr<ApplicationView> m_panel;
    std::unique_ptr<ConfigurationView> m_window;
    QTemporaryDir m_dir;
    QString m_zgui;
    QString m_otherZgui;
};

void tst_ConfigurationView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_zgui = HostTest::writeGuiDefinition(QStringLiteral(PANELAPP_RCC), m_dir.path(), QStringLiteral("pump.zgui"));
    m_otherZgui = HostTest::writeGuiDefinition(QStringLiteral(PANELAPP_RCC), m_dir.path(), QStringLiteral("valve.zgui"));
    QVERIFY(!m_zgui.isEmpty() && !m_otherZgui.isEmpty());
    QFile qml(m_dir.filePath(QStringLiteral("plain.qml")));
    QVERIFY(qml.open(QIODevice::WriteOnly));
}

void tst_ConfigurationView::init()
{
    HostTest::messages().clear();
    viewProperties()->setPlatform(QStringLiteral("Tamber"), QStringLiteral("Default"));
    viewProperties()->setScale(1.0);
    m_panel = std::make_unique<ApplicationView>();
    m_window = std::make_unique<ConfigurationView>();
    m_window->setApplicationView(m_panel.get());
    m_panel->setConfigurationView(m_window.get());
}

void tst_ConfigurationView::cleanup()
{
    HostTest::keepGrabOnFailure(m_window.get(), QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral("-configuration"));
    HostTest::keepGrabOnFailure(m_panel.get(), QString::fromLatin1(QTest::currentTestFunction()) + QStringLiteral("-panel"));
    m_window.reset();
    m_panel.reset();
    QSettings settings;
    settings.remove(QStringLiteral("Configurations"));
}

QQuickItem *tst_ConfigurationView::panelContent() const
{
    QQuickItem *loader = m_panel->loader();
    return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
}

void tst_ConfigurationView::messageBoxText()
{
    QCOMPARE(messageBoxHtml(QStringLiteral("a <b> & c\n  d")),
             QStringLiteral("<html><pre>a &lt;b&gt; &amp; c\n  d</pre></html>"));
    QCOMPARE(messageBoxHtml(QStringLiteral("&lt;")), QStringLiteral("<html><pre>&amp;lt;</pre></html>"));
}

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
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    QSignalSpy changed(m_window.get(), &ConfigurationView::selectedApplicationChanged);
    QCOMPARE(m_window->selectLocalApplication(m_dir.filePath(path)), accepted);
    QCOMPARE(changed.size(), 1);
    if (accepted) {
        QVERIFY(m_window->selectedApplication());
        QCOMPARE(m_window->selectedApplication()->name(), QStringLiteral("pump.zgui"));
    } else {
        QVERIFY(!m_window->selectedApplication());
    }
}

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
    QCOMPARE(m_panel->sourceUrl().toLocalFile(), QFileInfo(m_otherZgui).absoluteFilePath());

    QVERIFY(m_window->stopApplication());
    QVERIFY(!m_window->runningApplication());
    QVERIFY(!m_panel->isVisible());
    QVERIFY(!m_window->stopApplication());
}

void tst_ConfigurationView::stopOtherRecordRefused()
{
    QVERIFY(m_window->selectLocalApplication(m_zgui));
    Application *pump = m_window->selectedApplication();
    QVERIFY(m_window->runApplication(pump));
    Application other(QStringLiteral("other"), m_otherZgui);
    QVERIFY(!m_window->stopApplication(&other));
    QCOMPARE(m_window->runningApplication(), pump);
    QVERIFY(!m_window->runApplication(nullptr));
    QCOMPARE(m_window->runningApplication(), pump);
}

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
    const QImage before = m_window->grabWindow();
    QCOMPARE(QColor(before.pixel(5, 5)), QColor(QStringLiteral("#eef1f4")));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(run));
    QTRY_VERIFY(m_window->runningApplication());
    QTRY_VERIFY(panelContent());
    // Back in the window, the stop button stops it.
    m_window->show();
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
    const int controlsBefore = m_window->controlManager()->rowCount();
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(address));
    QTRY_VERIFY(address->hasActiveFocus());
    for (const char c : QByteArray("10.9.8.7"))
        QTest::keyClick(m_window.get(), c);
    QCOMPARE(address->property("text").toString(), QStringLiteral("10.9.8.7"));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(add));
    QTRY_COMPARE(m_window->controlManager()->rowCount(), controlsBefore + 1);
    QTRY_COMPARE(controlList->property("count").toInt(), controlsBefore + 1);
    m_window->controlManager()->removeControl(controlsBefore);
}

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
    QVERIFY(description.endsWith(QStringLiteral("Sound disabled")) || description.endsWith(QStringLiteral("Sound enabled")));
    {
        QSettings settings;
        QCOMPARE(settings.value(QStringLiteral("Configurations/first/Mode")).toInt(), 0);
    }

    // A new window reads the saved list and loads it back.
    viewProperties()->setPanel(QStringLiteral("Default"));
    m_window.reset();
    m_window = std::make_unique<ConfigurationView>();
    m_window->setApplicationView(m_panel.get());
    m_panel->setConfigurationView(m_window.get());
    manager = m_window->settingsManager();
    QCOMPARE(manager->rowCount(), 1);
    QCOMPARE(manager->index(0).data(Qt::WhatsThisRole).toString(), description);
    QVERIFY(manager->loadSetting(0));
    QVERIFY(logContains(QStringLiteral("Loading \"first\" configuration")));
    QVERIFY(m_window->selectedApplication());
    QCOMPARE(m_window->selectedApplication()->filePath(), QFileInfo(m_zgui).filePath());
    QCOMPARE(m_window->mode(), ConfigurationView::Local);
    QCOMPARE(viewProperties()->panel(), QStringLiteral("Wide"));
    QCOMPARE(m_window->runningApplication(), m_window->selectedApplication());
    QTRY_VERIFY(panelContent());

    manager->removeSetting(0);
    QCOMPARE(manager->rowCount(), 0);
    QSettings settings;
    settings.beginGroup(QStringLiteral("Configurations"));
    QVERIFY(settings.childGroups().isEmpty());
}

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
    QVERIFY(!manager->loadSetting(5));
    manager->removeSetting(3);
    QCOMPARE(manager->rowCount(), 0);
    // Names differ by case only: the lookup is exact.
    manager->addSetting(QStringLiteral("Pump"));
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
    SettingsManager manager(m_window.get());
    QCOMPARE(manager.rowCount(), 2);
    QCOMPARE(manager.index(0).data(Qt::WhatsThisRole).toString(), m_zgui);
    QCOMPARE(manager.index(1).data(Qt::WhatsThisRole).toString(), QStringLiteral("10.0.0.1 / pump"));
    QCOMPARE(manager.roleNames().value(Qt::DisplayRole), QByteArray("display"));
    QCOMPARE(manager.roleNames().value(Qt::WhatsThisRole), QByteArray("whatsThis"));
}

void tst_ConfigurationView::switchoverEvents()
{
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
    QVERIFY(m_window->runApplication(m_window->selectedApplication()));
    QCOMPARE(m_window->pendingSwitchovers(), 0);
    // While a local application runs, an event is taken and dropped.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &remote);
    QTRY_COMPARE(m_window->pendingSwitchovers(), 0);
}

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
    const QSize base = m_panel->baseSize();
    viewProperties()->setMaxScale(2.0);
    viewProperties()->setScale(2.0);
    QTRY_COMPARE(m_panel->size(), base * 2);
    viewProperties()->setScale(1.0);
    QTRY_COMPARE(m_panel->size(), base);
}

HOST_TEST_MAIN(tst_ConfigurationView)
#include "tst_configurationview.moc"
