// A panel against a simulated control that answers one of its variables with
// one byte more than the variable holds (a text of 10 characters where the
// definition allows 9 and the 0 byte), from the very first request, among 40
// good ones: the link stays up, every good widget gets its value, the widget
// of the variable at fault says so and names it, no widget speaks of a
// time-out, and a status line bound to Device.errorMessage stays put pass
// after pass.

#include "pellexsimulator.h"
#include "qmltestview.h"
#include "qzdeclarativepellextcpconnection.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int wait = 20000;
constexpr int goodCount = 40;
constexpr quint32 labelHandle = 100;

QByteArray definition()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<ServiceInterfaceDefinition Identifier=\"UNFIT-1\">\n  <Namespace Name=\"Panel\">\n";
    for (int i = 1; i <= goodCount; ++i) {
        xml += "    <DataItem Name=\"V" + QByteArray::number(i) + "\" Access=\"ReadOnly\"><Integer Size=\"32\"/>"
               "<CommunicationProperties><Pellex Handle=\"" + QByteArray::number(i)
            + "\"/></CommunicationProperties></DataItem>\n";
    }
    xml += "    <DataItem Name=\"Label\" Access=\"ReadOnly\"><String MaximumSize=\"10\"/>"
           "<CommunicationProperties><Pellex Handle=\"" + QByteArray::number(labelHandle)
        + "\"/></CommunicationProperties></DataItem>\n  </Namespace>\n</ServiceInterfaceDefinition>\n";
    return xml;
}

} // namespace

class tst_QmlUnfitVariableE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void statusLineStaysPut();

private:
    std::unique_ptr<PellexSimulator> m_sim;
    std::unique_ptr<QmlTestView> m_view;
};

void tst_QmlUnfitVariableE2E::cleanup()
{
    if (m_view)
        m_view->saveGrabIfFailed();
    m_view.reset();
    m_sim.reset();
}

void tst_QmlUnfitVariableE2E::statusLineStaysPut()
{
    m_sim = std::make_unique<PellexSimulator>();
    const QByteArray xml = definition();
    QString error;
    QVERIFY2(m_sim->loadDefinitionXml(xml, &error), qPrintable(error));
    m_sim->setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
    for (quint32 h = 1; h <= goodCount; ++h)
        QVERIFY(m_sim->setValue(h, PellexSimulator::encodeInteger(h, 4)));
    // The control holds more than its own definition allows.
    QVERIFY(m_sim->setStringMaximumSize(labelHandle, 64));
    QVERIFY(m_sim->setValue(labelHandle, PellexSimulator::encodeString(QStringLiteral("abcdefghij"))));
    QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
    QSignalSpy links(m_sim.get(), &PellexSimulator::clientConnected);
    int reads = 0;
    connect(m_sim.get(), &PellexSimulator::requestReceived, this, [&reads](quint8 opcode) {
        if (opcode == PellexSimulator::ReadMultipleId)
            ++reads;
    });

    QByteArray qml = "import QtQuick 2.0\nimport Zarvel 1.1\n"
                     "Item { width: 800; height: 600\n"
                     "  Device { id: dev; name: \"dev\"\n"
                     "    connection: PellexTcp { objectName: \"tcp\"; ip: \"127.0.0.1\"; port: @PORT@;"
                     " updateRate: 50 }\n"
                     "    sid: SidRemote {} }\n"
                     "  Text { objectName: \"status\"; y: 580; text: dev.errorMessage }\n";
    for (int i = 1; i <= goodCount; ++i) {
        qml += "  ADisplay { objectName: \"v" + QByteArray::number(i) + "\"; x: " + QByteArray::number(i % 8 * 90)
            + "; y: " + QByteArray::number(i / 8 * 30) + "; width: 80; height: 20; sidVariable: dev.getInteger(\"Panel.V"
            + QByteArray::number(i) + "\") }\n";
    }
    qml += "  ADisplay { objectName: \"label\"; y: 400; width: 300; height: 20;"
           " sidVariable: dev.getString(\"Panel.Label\") }\n}\n";
    qml.replace("@PORT@", QByteArray::number(m_sim->serverPort()));

    m_view = std::make_unique<QmlTestView>();
    QVERIFY2(m_view->loadText(qml), qPrintable(m_view->errors()));
    auto *tcp = m_view->find<QZDeclarativePellexTcpConnection>(QStringLiteral("tcp"));
    auto *status = m_view->find<QObject>(QStringLiteral("status"));
    auto *label = m_view->find<QObject>(QStringLiteral("label"));
    QVERIFY(tcp && status && label);
    QList<QObject *> displays;
    for (int i = 1; i <= goodCount; ++i) {
        displays.append(m_view->find<QObject>(QStringLiteral("v%1").arg(i)));
        QVERIFY(displays.last());
    }
    // Every text the status line shows.
    QSignalSpy statusChanges(status, SIGNAL(textChanged(QString)));
    QVERIFY(statusChanges.isValid());

    const auto allValued = [&displays]() {
        for (QObject *display : std::as_const(displays)) {
            auto *variable = display->property("sidVariable").value<QObject *>();
            if (!variable || !variable->property("valueReceived").toBool())
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allValued(), wait);
    QTRY_VERIFY_WITH_TIMEOUT(label->property("errorMessage").toString().contains(QLatin1String("does not fit")),
                             wait);
    const QString labelMessage = label->property("errorMessage").toString();

    // Many passes later, the link is still the one the values came over and
    // the status line has not moved.
    int leftConnected = 0;
    connect(tcp, &QZDeviceConnection::stateChanged, this, [tcp, &leftConnected]() {
        if (tcp->getState() != QZDeviceConnection::Connected)
            ++leftConnected;
    });
    const qsizetype changesBefore = statusChanges.size();
    const QString statusBefore = status->property("text").toString();
    const int readsBefore = reads;
    QTRY_VERIFY_WITH_TIMEOUT(reads >= readsBefore + 60, wait);
    QCOMPARE(statusChanges.size(), changesBefore);
    QCOMPARE(status->property("text").toString(), statusBefore);
    QCOMPARE(label->property("errorMessage").toString(), labelMessage);

    QCOMPARE(leftConnected, 0);
    // The link the definition was downloaded over, and the panel's: no other.
    QCOMPARE(links.size(), 2);
    for (const QList<QVariant> &change : std::as_const(statusChanges))
        QVERIFY2(!change.value(0).toString().contains(QLatin1String("timed out")), qPrintable(change.value(0).toString()));
    for (QObject *display : std::as_const(displays))
        QCOMPARE(display->property("errorMessage").toString(), QString());
    // The widget at fault names its variable.
    QVERIFY2(labelMessage.contains(QLatin1String("Panel.Label")), qPrintable(labelMessage));
}

QTEST_MAIN(tst_QmlUnfitVariableE2E)

#include "tst_qmlunfitvariable_e2e.moc"
