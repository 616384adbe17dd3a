// Panel controls in a QML application against the simulated control: what a
// button press writes arrives at the control, what the control holds moves
// the gauge and switches the panels, and a locked write never leaves.

#include "controlstestsupport.h"
#include "pellexsimulator.h"
#include "qmltestview.h"
#include "qzdeclarativeamomentarybutton.h"
#include "qzdeclarativearoundgauge.h"
#include "qzdeclarativeaswitchablepanel.h"
#include "qzdeclarativeatogglebutton.h"
#include "qzdeclarativepellextcpconnection.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// Upper limit in milliseconds for the polling checks below. They return as soon as their condition
// holds, so a generous limit costs time only in a failing run.
constexpr int wait = 15000;
// These numbers must agree with the handles in controls.xml, because the tests read and set the
// simulator's values by them.
constexpr quint32 runHandle = 10;
constexpr quint32 upHandle = 11;
constexpr quint32 guardedHandle = 15;
constexpr quint32 modeHandle = 17;
constexpr quint32 speedHandle = 20;
constexpr quint32 band1Handle = 23;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test gets its own simulator and view from init(), so a value written by one test cannot
// leak into the next. The tests act on one side, simulator or QML item, and look at the other.
// Data passes between the two over a TCP connection, hence the polling checks.
class tst_ControlsE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void momentaryHoldsAndReleases();
    void toggleWritesAndLockedRefuses();
    void gaugeFollowsControl();
    void panelsFollowControl();

private:
    template<typename T>
    T *find(const char *name) const { return m_view->find<T>(QString::fromLatin1(name)); }

    std::unique_ptr<PellexSimulator> m_sim;
    std::unique_ptr<QmlTestView> m_view;
};

void tst_ControlsE2E::init()
{
    m_sim = std::make_unique<PellexSimulator>();
    const QByteArray xml = readFile(QStringLiteral(CONTROLS_DATA_DIR "/controls.xml"));
    QString error;
    QVERIFY2(m_sim->loadDefinitionXml(xml, &error), qPrintable(error));
    m_sim->setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
    // Port 0 lets the system pick a free port. The real number is known only once listening has
    // started, so the QML text is filled in after this step.
    QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
    QByteArray qml = readFile(QStringLiteral(CONTROLS_DATA_DIR "/controls_e2e.qml"));
    qml.replace("@IP@", "127.0.0.1");
    qml.replace("@PORT@", QByteArray::number(m_sim->serverPort()));
    m_view = std::make_unique<QmlTestView>();
    QVERIFY2(m_view->loadText(qml), qPrintable(m_view->errors()));
    QVERIFY(ControlsTest::activate(*m_view));
    auto *tcp = find<QZDeclarativePellexTcpConnection>("tcp");
    QVERIFY(tcp);
    QTRY_COMPARE_WITH_TIMEOUT(tcp->getState(), QZDeviceConnection::Connected, wait);
    // Being connected is not enough: a button that is still read-only refuses its presses, so
    // init() also waits until jog can write.
    QTRY_VERIFY_WITH_TIMEOUT(!find<QZDeclarativeAMomentaryButton>("jog")->getReadOnly(), wait);
}

void tst_ControlsE2E::cleanup()
{
    if (m_view)
        m_view->saveGrabIfFailed();
    // The view holds the client end of the connection, so it goes before the simulator that serves
    // it.
    m_view.reset();
    m_sim.reset();
}

void tst_ControlsE2E::momentaryHoldsAndReleases()
{
    auto *jog = find<QZDeclarativeAMomentaryButton>("jog");
    QSignalSpy written(m_sim.get(), &PellexSimulator::valueWritten);
    jog->forceActiveFocus();
    QTest::keyPress(m_view->view(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->value(runHandle), PellexSimulator::encodeInteger(1, 4), wait);
    QTest::keyRelease(m_view->view(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->value(runHandle), PellexSimulator::encodeInteger(0, 4), wait);
    QTRY_VERIFY_WITH_TIMEOUT(!jog->getWriteInProgress(), wait);
    // One write for the press and one for the release. A repeated write would leave the final
    // value right but show up here.
    QCOMPARE(written.size(), 2);

    // Held by the mouse while the window loses the focus: the control ends at false.
    ControlsTest::press(*m_view, jog);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->value(runHandle), PellexSimulator::encodeInteger(1, 4), wait);
    ControlsTest::OtherWindow other;
    // No mouse release is sent, so the fall back to 0 checked next has to come from the loss of
    // focus.
    QVERIFY(other.activate());
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->value(runHandle), PellexSimulator::encodeInteger(0, 4), wait);
}

void tst_ControlsE2E::toggleWritesAndLockedRefuses()
{
    auto *toggle = find<QZDeclarativeAToggleButton>("toggle");
    auto *locked = find<QZDeclarativeAToggleButton>("locked");
    // init() waited for jog only, so the toggle needs its own wait before it is clicked.
    QTRY_VERIFY_WITH_TIMEOUT(!toggle->getReadOnly(), wait);
    QVERIFY(locked->getReadOnly());
    QSignalSpy written(m_sim.get(), &PellexSimulator::valueWritten);
    ControlsTest::click(*m_view, toggle);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->value(upHandle), PellexSimulator::encodeInteger(1, 4), wait);
    ControlsTest::click(*m_view, locked);
    locked->forceActiveFocus();
    QTest::keyClick(m_view->view(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!toggle->getWriteInProgress(), wait);
    // A write of 0 would leave this value unchanged too, so the loop below also looks for the
    // guarded handle among the recorded writes.
    QCOMPARE(m_sim->value(guardedHandle), PellexSimulator::encodeInteger(0, 4));
    for (const QList<QVariant> &write : written)
        QVERIFY(write.at(0).toUInt() != guardedHandle);
}

void tst_ControlsE2E::gaugeFollowsControl()
{
    auto *gauge = find<QZDeclarativeARoundGauge>("gauge");
    QTRY_VERIFY_WITH_TIMEOUT(!gauge->getError(), wait);
    m_sim->setValue(band1Handle, PellexSimulator::encodeFloat(100));
    m_sim->setValue(speedHandle, PellexSimulator::encodeFloat(150));
    QVERIFY2(!gauge->getGaugeErrorActive(), qPrintable(gauge->getGaugeErrorMessage()));
    // The scale from 0 to 200 spans a half circle, so 150 gives 150 / 200 * 180 = 135 degrees from
    // its left end.
    QTRY_COMPARE_WITH_TIMEOUT(gauge->getAngle(), 135.0, wait);
    // Centre (60, 120), ring from radius 36 to 60. Band 1 covers 100-200 (the
    // right quarter circle), band 2 0-100 (the left one); nothing below.
    QTRY_COMPARE_WITH_TIMEOUT(m_view->pixel(60 + 40, 120 - 20), QColor(255, 0, 0), wait);
    // Both coloured points lie 40 across and 20 up from the centre, about 44.7 away and so inside
    // the ring.
    QTRY_COMPARE_WITH_TIMEOUT(m_view->pixel(60 - 40, 120 - 20), QColor(0, 255, 0), wait);
    // This point is about 28.3 from the centre, short of the inner radius of 36, and also below
    // the half circle.
    QCOMPARE(m_view->pixel(60 + 20, 120 + 20), QColor(Qt::black));
}

void tst_ControlsE2E::panelsFollowControl()
{
    auto *modes = find<QZDeclarativeASwitchablePanel>("modes");
    QTRY_COMPARE_WITH_TIMEOUT(modes->currentPanel(), find<QZDeclarativeAPanel>("mode0"), wait);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->pixel(200, 110), QColor(Qt::blue), wait);
    m_sim->setValue(modeHandle, PellexSimulator::encodeInteger(1, 4));
    QTRY_COMPARE_WITH_TIMEOUT(m_view->pixel(200, 110), QColor(Qt::yellow), wait);
    // No panel answers to 9, so the area must turn black instead of keeping the yellow panel of
    // mode 1.
    m_sim->setValue(modeHandle, PellexSimulator::encodeInteger(9, 4));
    QTRY_COMPARE_WITH_TIMEOUT(m_view->pixel(200, 110), QColor(Qt::black), wait);
}

QTEST_MAIN(tst_ControlsE2E)
#include "tst_controls_e2e.moc"
