// The demo GUI application inside the panel window, against an in-process
// simulated control: live values arrive, the demo's own write reaches the
// control, and soft key 0 beside the display changes the page.

#include "applicationview.h"
#include "hosttestsupport.h"
#include "pellexsimulator.h"
#include "viewproperties.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>

namespace {
using HostTest::findItem;

bool shownOnScreen(QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (!item->isVisible())
            return false;
    }
    return true;
}

constexpr quint32 TemperatureHandle = 3001;
constexpr quint32 PumpHandle = 3006;
} // namespace

class tst_PanelDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoInPanel();
};

void tst_PanelDemo::demoInPanel()
{
    QFile xmlFile(QStringLiteral(DEMO_DIR "/demo.xml"));
    QVERIFY(xmlFile.open(QIODevice::ReadOnly));
    const QByteArray xml = xmlFile.readAll();
    PellexSimulator simulator;
    QString error;
    QVERIFY2(simulator.loadDefinitionXml(xml, &error), qPrintable(error));
    simulator.setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
    QVERIFY(simulator.listen(QHostAddress::LocalHost, 0));
    QSignalSpy written(&simulator, &PellexSimulator::valueWritten);

    QTemporaryDir dir;
    QFile source(QStringLiteral(DEMO_DIR "/main.qml"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray qml = source.readAll();
    qml.replace("port: 20611", "port: " + QByteArray::number(simulator.serverPort()));
    const QString main = dir.filePath(QStringLiteral("main.qml"));
    QFile copy(main);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(qml);
    copy.close();

    // The control's temperature moves on.
    QTimer vary;
    float temperature = 20;
    connect(&vary, &QTimer::timeout, &simulator, [&] {
        temperature += 0.5f;
        simulator.setValue(TemperatureHandle, PellexSimulator::encodeFloat(temperature));
    });
    vary.start(50);

    viewProperties()->setPlatform(QStringLiteral("Tamber"), QStringLiteral("Default"));
    viewProperties()->setScale(1.0);
    ApplicationView view;
    view.setMainUrl(QUrl::fromLocalFile(main));
    view.setTranslationsUrl(QUrl::fromLocalFile(dir.filePath(QStringLiteral("translations"))));
    view.setSourceUrl(QUrl::fromLocalFile(main));
    view.applyPanelChanges();
    view.setupViewer();
    view.show();
    auto content = [&view]() -> QQuickItem * {
        return view.loader() ? view.loader()->property("item").value<QQuickItem *>() : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(content(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(content()->property("demoSettled").toBool(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!written.isEmpty(), 10000);
    QCOMPARE(written.first().at(0).toUInt(), PumpHandle);

    QQuickItem *gauge = findItem(content(), QStringLiteral("gauge"));
    QQuickItem *display = findItem(content(), QStringLiteral("temperature"));
    QVERIFY(gauge && display);
    QVERIFY(!shownOnScreen(gauge));
    QVERIFY(shownOnScreen(display));

    // Soft key 0 presses the page button in the display's top-left corner.
    QTRY_VERIFY(view.isExposed());
    QQuickItem *softKey = findItem(view.contentItem(), QStringLiteral("softKey0"));
    QVERIFY(softKey);
    const QPoint at = softKey->mapToScene(QPointF(softKey->width() / 2, softKey->height() / 2)).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY(shownOnScreen(gauge));
    QVERIFY(!shownOnScreen(display));
    HostTest::keepGrabOnFailure(&view, QStringLiteral("paneldemo"));
}

HOST_TEST_MAIN(tst_PanelDemo)
#include "tst_paneldemo.moc"
