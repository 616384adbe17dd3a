// A GUI application written in QML against a simulated control: the device
// downloads the interface definition over PellexTcp, the widgets show what the
// control holds, write back what the user clicks, show refused writes, locks,
// and stop polling what a hidden page shows.

#include "pellexsimulator.h"
#include "qmltestview.h"
#include "qzdeclarativeacheckbox.h"
#include "qzdeclarativeadisplay.h"
#include "qzdeclarativealed.h"
#include "qzdeclarativearadiobox.h"
#include "qzdeclarativepellextcpconnection.h"

#include <qzsidbool.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Each test drives a QML scene and a simulated control that run in the same process. For every
// test, init() builds a fresh pair and finishes only when the link is up and the first temperature
// has been displayed, so the tests start from a polled scene. They then change values at the
// control, click at fixed positions or hide a page, and compare the widget's properties, the pixel
// drawn and the value the control holds. Results arrive through the event loop, so most checks
// retry until the wait limit in milliseconds. cleanup() takes the pair down again, view first.
constexpr int wait = 15000;
constexpr quint32 lampHandle = 2002;
constexpr quint32 enableHandle = 2003;
constexpr quint32 modeAHandle = 2004;
constexpr quint32 modeBHandle = 2005;
constexpr quint32 refusedHandle = 2007;
constexpr quint32 hiddenHandle = 2011;
constexpr quint32 temperatureHandle = 2001;

// Most significant byte first: 2011 is 0x07DB and becomes 00 00 07 DB, the form
// hiddenPageStopsPolling() searches for in the request arguments.
QByteArray be32(quint32 value)
{
    QByteArray bytes;
    // The shift has to be signed, since the loop ends when it goes from 0 to -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

} // namespace

class tst_QmlPanelE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void valuesFromControlAppear();
    void clickWrites();
    void refusedWriteRollsBack();
    void readLockShown();
    void radioGroupWritesOthers();
    void hiddenPageStopsPolling();

private:
    template<typename T>
    T *find(const char *name) const
    {
        return m_view->find<T>(QString::fromLatin1(name));
    }

    std::unique_ptr<PellexSimulator> m_sim;
    std::unique_ptr<QmlTestView> m_view;
};

void tst_QmlPanelE2E::init()
{
    m_sim = std::make_unique<PellexSimulator>();
    // The same text sets up the control's variables and, compressed, is what the client downloads,
    // so names and handles agree on both sides.
    const QByteArray xml = QmlTestView::readDataFile(QStringLiteral("panel.xml"));
    QString error;
    QVERIFY2(m_sim->loadDefinitionXml(xml, &error), qPrintable(error));
    m_sim->setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
    // Port 0 lets the system pick a free port, so serverPort() can be put into the QML only after
    // this call.
    QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));

    QByteArray qml = QmlTestView::readDataFile(QStringLiteral("panel_e2e.qml"));
    // The zero-padded form of the address: the connection must not read it as octal.
    qml.replace("@IP@", "127.000.000.001");
    qml.replace("@PORT@", QByteArray::number(m_sim->serverPort()));
    m_view = std::make_unique<QmlTestView>();
    // Loading waits for the definition download inside the first lookup.
    QVERIFY2(m_view->loadText(qml, QmlTestView::dataUrl(QStringLiteral("panel_e2e.qml"))),
             qPrintable(m_view->errors()));
    auto *tcp = find<QZDeclarativePellexTcpConnection>("tcp");
    // A failed QVERIFY returns from the function, so the pointer is not used below when the lookup
    // finds nothing.
    QVERIFY(tcp);
    QTRY_COMPARE_WITH_TIMEOUT(tcp->getState(), QZDeviceConnection::Connected, wait);
    auto *temperature = find<QZDeclarativeADisplay>("temperature");
    QVERIFY(temperature);
    QTRY_VERIFY_WITH_TIMEOUT(!temperature->getError(), wait);
    QTRY_COMPARE_WITH_TIMEOUT(temperature->getText(), QStringLiteral("21.5"), wait);
}

void tst_QmlPanelE2E::cleanup()
{
    // init() can stop at a failed check before it creates the view, which leaves this pointer
    // null.
    if (m_view)
        m_view->saveGrabIfFailed();
    m_view.reset();
    m_sim.reset();
}

void tst_QmlPanelE2E::valuesFromControlAppear()
{
    auto *lamp = find<QZDeclarativeALed>("lamp");
    QVERIFY(lamp);
    QTRY_VERIFY_WITH_TIMEOUT(!lamp->getError(), wait);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->pixel(20, 50), QColor(Qt::black), wait);

    // The value changes at the control, not in the widget, so the lamp can learn of it only over
    // the link.
    m_sim->setValue(lampHandle, PellexSimulator::encodeInteger(1, 4));
    QTRY_VERIFY_WITH_TIMEOUT(lamp->getOn(), wait);
    // The lamp's colour follows its value.
    QTRY_COMPARE_WITH_TIMEOUT(m_view->pixel(20, 50), QColor(Qt::green), wait);

    m_sim->setValue(temperatureHandle, PellexSimulator::encodeFloat(-3.5f));
    QTRY_COMPARE_WITH_TIMEOUT(find<QZDeclarativeADisplay>("temperature")->getText(), QStringLiteral("-3.5"), wait);
}

void tst_QmlPanelE2E::clickWrites()
{
    auto *enable = find<QZDeclarativeACheckBox>("enable");
    QVERIFY(enable);
    QTRY_VERIFY_WITH_TIMEOUT(!enable->getError(), wait);
    QVERIFY(!enable->getReadOnly());
    // The spy must exist before the click, or the write could go unrecorded.
    QSignalSpy written(m_sim.get(), &PellexSimulator::valueWritten);
    QTest::mouseClick(m_view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(70, 50));
    QTRY_VERIFY_WITH_TIMEOUT(!written.isEmpty(), wait);
    QCOMPARE(written.first().at(0).toUInt(), enableHandle);
    QCOMPARE(m_sim->value(enableHandle), PellexSimulator::encodeInteger(1, 4));
    // While the write is pending the checked state is not yet the outcome, so wait for its end
    // before reading it.
    QTRY_VERIFY_WITH_TIMEOUT(!enable->getWriteInProgress(), wait);
    QVERIFY(enable->getChecked());
    QTRY_COMPARE_WITH_TIMEOUT(m_view->pixel(70, 50), QColor(Qt::blue), wait);
}

void tst_QmlPanelE2E::refusedWriteRollsBack()
{
    // Set before the click, so that the write it causes is already refused.
    m_sim->setWriteResult(refusedHandle, 1);
    auto *refused = find<QZDeclarativeACheckBox>("refused");
    QVERIFY(refused);
    QTRY_VERIFY_WITH_TIMEOUT(!refused->getError(), wait);
    QTest::mouseClick(m_view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 50));
    // The control refused: the box shows the last confirmed value and the error.
    QTRY_VERIFY_WITH_TIMEOUT(refused->getError(), wait);
    QTRY_VERIFY_WITH_TIMEOUT(!refused->getChecked(), wait);
    // The control's own reason for the refusal is the text shown.
    QCOMPARE(refused->getErrorMessage(), QStringLiteral("Unrecognized handle"));
    // The refused write must leave the control's value at 0, not just the box unchecked.
    QCOMPARE(m_sim->value(refusedHandle), PellexSimulator::encodeInteger(0, 4));
    QTRY_COMPARE_WITH_TIMEOUT(m_view->pixel(120, 50), QColor(Qt::red), wait);
}

void tst_QmlPanelE2E::readLockShown()
{
    auto *secret = find<QZDeclarativeADisplay>("secret");
    QVERIFY(secret);
    QTRY_VERIFY_WITH_TIMEOUT(secret->getSecurityLock(), wait);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->pixel(170, 50), QColor(Qt::yellow), wait);
    QVERIFY(!secret->getSidVariable()->getActive());
}

void tst_QmlPanelE2E::radioGroupWritesOthers()
{
    auto *modeA = find<QZDeclarativeARadioBox>("modeA");
    auto *modeB = find<QZDeclarativeARadioBox>("modeB");
    QVERIFY(modeA && modeB);
    // B starts at 1 so that the 0 expected after the click on A proves a write; had both been 0,
    // it would prove nothing.
    m_sim->setValue(modeBHandle, PellexSimulator::encodeInteger(1, 4));
    QTRY_VERIFY_WITH_TIMEOUT(modeB->getChecked(), wait);
    QTest::mouseClick(m_view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 100));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->value(modeAHandle), PellexSimulator::encodeInteger(1, 4), wait);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->value(modeBHandle), PellexSimulator::encodeInteger(0, 4), wait);
    QTRY_VERIFY_WITH_TIMEOUT(!modeB->getChecked(), wait);
    QVERIFY(modeA->getChecked());
}

void tst_QmlPanelE2E::hiddenPageStopsPolling()
{
    auto *tcp = find<QZDeclarativePellexTcpConnection>("tcp");
    auto *page = find<QQuickItem>("page");
    auto *hidden = find<QZDeclarativeADisplay>("hidden");
    QVERIFY(tcp && page && hidden);
    const QByteArray handle = be32(hiddenHandle);
    int readsOfHidden = 0;
    connect(m_sim.get(), &PellexSimulator::requestReceived, this, [&](quint8 opcode, const QByteArray &args) {
        // One request may carry many handles, so the bytes are looked for at any position in the
        // arguments.
        if ((opcode == PellexSimulator::ReadMultipleId || opcode == PellexSimulator::ReadValueId)
            && args.contains(handle))
            ++readsOfHidden;
    });
    // Seeing at least one read first gives the later count of zero its meaning.
    QTRY_VERIFY_WITH_TIMEOUT(readsOfHidden > 0, wait);
    const int queued = tcp->getReadQueueSize();

    page->setVisible(false);
    QVERIFY(!hidden->getSidVariable()->getActive());
    // Compared without retrying: the variable must have left the queue by the time setVisible()
    // returns.
    QCOMPARE(tcp->getReadQueueSize(), queued - 1);
    // Let the pass under way finish, then watch several more passes.
    QSignalSpy requests(m_sim.get(), &PellexSimulator::requestReceived);
    QTRY_VERIFY_WITH_TIMEOUT(requests.count() >= 3, wait);
    // Both counters restart together, so the ten requests awaited next are all ones received after
    // this point.
    readsOfHidden = 0;
    requests.clear();
    QTRY_VERIFY_WITH_TIMEOUT(requests.count() >= 10, wait);
    QCOMPARE(readsOfHidden, 0);

    // Showing the page again must bring the reads back, so hiding only suspends them.
    page->setVisible(true);
    QTRY_VERIFY_WITH_TIMEOUT(readsOfHidden > 0, wait);
}

QTEST_MAIN(tst_QmlPanelE2E)
#include "tst_qmlpanel_e2e.moc"
