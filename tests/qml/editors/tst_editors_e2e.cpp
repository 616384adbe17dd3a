// The value editors in a QML application against the simulated control: what
// is typed on the keypad reaches the control, what is refused never leaves,
// and a write the control refuses shows the control's value again.

#include "editorfixture.h"
#include "pellexsimulator.h"
#include "qzdeclarativeaanalogedit.h"
#include "qzdeclarativeaintegeredit.h"
#include "qzdeclarativeastringedit.h"
#include "qzdeclarativepellextcpconnection.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int wait = 15000;
constexpr quint32 levelHandle = 30;
constexpr quint32 countHandle = 40;
constexpr quint32 labelHandle = 50;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_EditorsE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void analogWritesTypedValue();
    void integerRefusalNeverLeaves();
    void stringMultiTapReachesControl();
    void refusedWriteShowsControlValue();

private:
    template<typename T>
    T *find(const char *name) const { return m_view->find<T>(QString::fromLatin1(name)); }
    void startEditing(QQuickItem *editor);

    std::unique_ptr<PellexSimulator> m_sim;
    std::unique_ptr<QmlTestView> m_view;
};

void tst_EditorsE2E::init()
{
    m_sim = std::make_unique<PellexSimulator>();
    const QByteArray xml = readFile(QStringLiteral(EDITORS_DATA_DIR "/editors.xml"));
    QString error;
    QVERIFY2(m_sim->loadDefinitionXml(xml, &error), qPrintable(error));
    m_sim->setInterfaceDefinition(PellexSimulator::zlibCompress(xml));
    QVERIFY(m_sim->listen(QHostAddress::LocalHost, 0));
    QByteArray qml = readFile(QStringLiteral(EDITORS_DATA_DIR "/editors_e2e.qml"));
    qml.replace("@IP@", "127.0.0.1");
    qml.replace("@PORT@", QByteArray::number(m_sim->serverPort()));
    m_view = std::make_unique<QmlTestView>();
    QVERIFY2(m_view->loadText(qml), qPrintable(m_view->errors()));
    m_view->view()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_view->view(), 10000));
    auto *tcp = find<QZDeclarativePellexTcpConnection>("tcp");
    QVERIFY(tcp);
    QTRY_COMPARE_WITH_TIMEOUT(tcp->getState(), QZDeviceConnection::Connected, wait);
    QTRY_VERIFY_WITH_TIMEOUT(!find<QZDeclarativeAAnalogEdit>("level")->getError(), wait);
    QTRY_VERIFY_WITH_TIMEOUT(!find<QZDeclarativeAIntegerEdit>("count")->getError(), wait);
    QTRY_VERIFY_WITH_TIMEOUT(!find<QZDeclarativeAStringEdit>("label")->getError(), wait);
    // An editor shows every value that arrives, over what is being typed
    // too: the edits start only once the first values are in.
    QTRY_VERIFY_WITH_TIMEOUT(find<QZDeclarativeAAnalogEdit>("level")->getSidVariable()->getValueReceived(), wait);
    QTRY_VERIFY_WITH_TIMEOUT(find<QZDeclarativeAIntegerEdit>("count")->getSidVariable()->getValueReceived(), wait);
    QTRY_VERIFY_WITH_TIMEOUT(find<QZDeclarativeAStringEdit>("label")->getSidVariable()->getValueReceived(), wait);
}

void tst_EditorsE2E::cleanup()
{
    if (m_view)
        m_view->saveGrabIfFailed();
    m_view.reset();
    m_sim.reset();
}

void tst_EditorsE2E::startEditing(QQuickItem *editor)
{
    editor->forceActiveFocus();
    QTRY_VERIFY(editor->hasActiveFocus());
    QTest::keyClick(m_view->view(), Qt::Key_Return);
}

void tst_EditorsE2E::analogWritesTypedValue()
{
    auto *level = find<QZDeclarativeAAnalogEdit>("level");
    QSignalSpy written(m_sim.get(), &PellexSimulator::valueWritten);
    startEditing(level);
    // Keypad: 4 (F24), 2 (F22), the period key, 5 (F25).
    typeKeys(m_view->view(), QStringLiteral("ec.f"));
    QCOMPARE(level->textEdit()->text(), QStringLiteral("42.5"));
    typeKeys(m_view->view(), QStringLiteral("R"));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->value(levelHandle), PellexSimulator::encodeDouble(42.5), wait);
    QTRY_VERIFY_WITH_TIMEOUT(!level->getWriteInProgress(), wait);
    QCOMPARE(level->textEdit()->text(), QStringLiteral("42.50"));
    QCOMPARE(written.size(), 1);
}

void tst_EditorsE2E::integerRefusalNeverLeaves()
{
    auto *count = find<QZDeclarativeAIntegerEdit>("count");
    QSignalSpy written(m_sim.get(), &PellexSimulator::valueWritten);
    startEditing(count);
    typeKeys(m_view->view(), QStringLiteral("150R"));
    QVERIFY(count->getError());
    startEditing(count);
    typeKeys(m_view->view(), QStringLiteral("BR"));
    QCOMPARE(count->getErrorMessage(), QStringLiteral("Invalid value"));
    startEditing(count);
    typeKeys(m_view->view(), QStringLiteral("hh~R"));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->value(countHandle), PellexSimulator::encodeInteger(-77, 4), wait);
    QTRY_VERIFY_WITH_TIMEOUT(!count->getWriteInProgress(), wait);
    QCOMPARE(written.size(), 1);
    QVERIFY(!count->getError());
}

void tst_EditorsE2E::stringMultiTapReachesControl()
{
    auto *label = find<QZDeclarativeAStringEdit>("label");
    startEditing(label);
    // F23 held: "d", absorbed, "e"; released; F22 once: "a"; 0 key twice held: space.
    QTest::keyPress(m_view->view(), Qt::Key_F23);
    QTest::keyPress(m_view->view(), Qt::Key_F23);
    QTest::keyPress(m_view->view(), Qt::Key_F23);
    QTest::keyRelease(m_view->view(), Qt::Key_F23);
    QTest::keyClick(m_view->view(), Qt::Key_F22);
    QCOMPARE(label->textEdit()->text(), QStringLiteral("ea"));
    typeKeys(m_view->view(), QStringLiteral("R"));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->value(labelHandle), PellexSimulator::encodeString(QStringLiteral("ea")), wait);
}

void tst_EditorsE2E::refusedWriteShowsControlValue()
{
    auto *level = find<QZDeclarativeAAnalogEdit>("level");
    m_sim->setValue(levelHandle, PellexSimulator::encodeDouble(12.25));
    QTRY_COMPARE_WITH_TIMEOUT(level->textEdit()->text(), QStringLiteral("12.25"), wait);
    m_sim->setWriteResult(levelHandle, 1);
    startEditing(level);
    typeKeys(m_view->view(), QStringLiteral("33R"));
    QTRY_VERIFY_WITH_TIMEOUT(!level->getWriteInProgress(), wait);
    QTRY_COMPARE_WITH_TIMEOUT(level->textEdit()->text(), QStringLiteral("12.25"), wait);
    QCOMPARE(m_sim->value(levelHandle), PellexSimulator::encodeDouble(12.25));
}

QTEST_MAIN(tst_EditorsE2E)
#include "tst_editors_e2e.moc"
