// The value editors in a QML application against the simulated control: what
// is typed on the keypad reaches the control, what is refused never leaves,
// and a write the control refuses shows the control's value again.

#include "editorfixture.h"
#include "pellexsimulator.h"
#include "qzdeclarativeaanalogedit.h"
#include "qzdeclarativeaintegeredit.h"
#include "qzdeclarativeamaskededit.h"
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
    void typedTextReachesControlOrIsRefused_data();
    void typedTextReachesControlOrIsRefused();
    void writeLostInStalledLinkLeavesTrace();

private:
    template<typename T>
    T *find(const char *name) const { return m_view->find<T>(QString::fromLatin1(name)); }
    void startEditing(QQuickItem *editor);
    static QZSidVariable *variableOf(QQuickItem *editor);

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
    for (const char *name : {"steps", "positive", "small", "span", "short"})
        QTRY_VERIFY_WITH_TIMEOUT(variableOf(find<QQuickItem>(name))->getValueReceived(), wait);
}

QZSidVariable *tst_EditorsE2E::variableOf(QQuickItem *editor)
{
    return qobject_cast<QZSidVariable *>(editor->property("sidVariable").value<QObject *>());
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

void tst_EditorsE2E::typedTextReachesControlOrIsRefused_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("written"); // empty: nothing may be written
    QTest::addColumn<QString>("message"); // the refusal shown instead

    // Keys as typeKeys() reads them: '~' the keypad's plus-minus key, 'a' to
    // 'j' its number keys, 'H' Home, text in quotes from a PC keyboard. Every
    // edit starts with Return (the value selected) and ends with Return.
    const QString invalid = QStringLiteral("Invalid value");
    const QString exceeds = QStringLiteral("Value exceeds limits");
    const auto int32 = [](qint64 v) { return PellexSimulator::encodeInteger(v, 4); };

    // A 32-bit signed integer without limits.
    QTest::newRow("integer, minus first") << "steps" << "-5" << int32(-5) << QString();
    QTest::newRow("integer, keypad plus-minus then 5") << "steps" << "~f" << int32(-5) << QString();
    QTest::newRow("integer, Home then minus") << "steps" << "5H-" << int32(-5) << QString();
    QTest::newRow("integer, plus sign") << "steps" << "+5" << int32(5) << QString();
    QTest::newRow("integer, keypad digits") << "steps" << "bjc" << int32(192) << QString();
    QTest::newRow("integer, minus inside") << "steps" << "5-3" << QByteArray() << invalid;
    QTest::newRow("integer, exponent") << "steps" << "12'e'2" << QByteArray() << invalid;
    QTest::newRow("integer, fraction") << "steps" << "7.9" << QByteArray() << invalid;
    QTest::newRow("integer, letter") << "steps" << "'4x'" << QByteArray() << invalid;
    QTest::newRow("integer, beyond 32 bits") << "steps" << "2147483648" << QByteArray() << exceeds;
    // Limits 10..1000.
    QTest::newRow("integer, negative below the minimum") << "positive" << "-50" << QByteArray() << exceeds;
    QTest::newRow("integer, within the limits") << "positive" << "ba" << int32(10) << QString();
    // One byte on the wire, limits wider than the byte.
    QTest::newRow("integer, beyond one byte") << "small" << "300" << QByteArray() << exceeds;
    QTest::newRow("integer, one byte negative") << "small" << "-128" << PellexSimulator::encodeInteger(-128, 1)
                                                << QString();

    // A double, limits -100..100.
    QTest::newRow("analog, minus first") << "level" << "-12.5" << PellexSimulator::encodeDouble(-12.5) << QString();
    QTest::newRow("analog, keypad plus-minus then digits") << "level" << "~bc" << PellexSimulator::encodeDouble(-12)
                                                           << QString();
    QTest::newRow("analog, exponent") << "level" << "1'e'1" << PellexSimulator::encodeDouble(10) << QString();
    QTest::newRow("analog, exponent beyond the maximum") << "level" << "12'e'2" << QByteArray() << exceeds;
    QTest::newRow("analog, letter") << "level" << "1'x'2" << QByteArray() << invalid;
    QTest::newRow("analog, two points") << "level" << "1.2.3" << QByteArray() << invalid;
    QTest::newRow("analog, decimal comma") << "level" << "1','5" << QByteArray() << invalid;
    // A single-precision float, limits 100..2800.
    QTest::newRow("analog, negative below the minimum") << "span" << "-100" << QByteArray() << exceeds;
    QTest::newRow("analog, exponent within the limits") << "span" << "12'e'2" << PellexSimulator::encodeFloat(1200)
                                                        << QString();
    QTest::newRow("analog, keypad digits") << "span" << "bcaa" << PellexSimulator::encodeFloat(1200) << QString();

    // A string of maximum size 10: nine characters and the zero byte.
    QTest::newRow("string, nine characters") << "short" << "'abcdefghi'"
                                             << PellexSimulator::encodeString(QStringLiteral("abcdefghi")) << QString();
    QTest::newRow("string, ten characters") << "short" << "'abcdefghij'" << QByteArray() << exceeds;
    QTest::newRow("string, keypad letters") << "short" << "cd" << PellexSimulator::encodeString(QStringLiteral("ad"))
                                            << QString();
    QTest::newRow("string, beyond Latin-1") << "short" << QString::fromUtf8("'5 \u20ac'") << QByteArray() << invalid;

    // The masked editor's text, written by the application into a string of
    // maximum size 8.
    QTest::newRow("masked, keypad letters") << "secret" << "dc" << PellexSimulator::encodeString(QStringLiteral("da"))
                                            << QString();
    QTest::newRow("masked, keyboard") << "secret" << "'pw-1'" << PellexSimulator::encodeString(QStringLiteral("pw-1"))
                                      << QString();
    QTest::newRow("masked, longer than the variable") << "secret" << "'abcdefghij'" << QByteArray() << exceeds;
}

// What is typed reaches the control as typed, or nothing reaches it and the
// editor (for the masked editor: the variable it is written to) says why;
// checked in the simulator's record of writes.
void tst_EditorsE2E::typedTextReachesControlOrIsRefused()
{
    QFETCH(QString, editor);
    QFETCH(QString, keys);
    QFETCH(QByteArray, written);
    QFETCH(QString, message);
    auto *item = m_view->find<QQuickItem>(editor);
    QVERIFY(item);
    QZSidVariable *variable = variableOf(item);
    QVERIFY(variable);
    const quint32 handle = variable->getPellexHandle();
    const bool masked = qobject_cast<QZDeclarativeAMaskedEdit *>(item) != nullptr;
    const QByteArray before = m_sim->value(handle);
    QSignalSpy writes(m_sim.get(), &PellexSimulator::valueWritten);

    startEditing(item);
    typeKeys(m_view->view(), keys + QStringLiteral("R"));
    if (!written.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(writes.size(), 1, wait);
        QCOMPARE(writes.first().at(0).toUInt(), handle);
        QCOMPARE(writes.first().at(1).toByteArray().toHex(), written.toHex());
        QTRY_VERIFY_WITH_TIMEOUT(!variable->getWriteInProgress(), wait);
        QCOMPARE(m_sim->value(handle).toHex(), written.toHex());
        QVERIFY(!variable->hasError());
        if (!masked)
            QVERIFY(!item->property("error").toBool());
        return;
    }
    // A refusal is decided before anything is sent: no write is under way.
    QVERIFY(!variable->getWriteInProgress());
    const QString shown = masked ? variable->getError().getMessage() : item->property("errorMessage").toString();
    QVERIFY2(shown.startsWith(message), qPrintable(shown));
    if (!masked)
        QVERIFY(item->property("error").toBool());
    QCOMPARE(writes.size(), 0);
    QCOMPARE(m_sim->value(handle), before);
}

// A write that the stalled link never delivers leaves its trace after the
// link is back: the editor shows the control's value and says that the typed
// one was not written, until the focus moves on.
void tst_EditorsE2E::writeLostInStalledLinkLeavesTrace()
{
    auto *count = find<QZDeclarativeAIntegerEdit>("count");
    QZSidInteger *variable = count->getSidVariable();
    const QByteArray before = m_sim->value(countHandle);
    const QString shown = count->textEdit()->text();
    QVERIFY(!shown.isEmpty());
    QSignalSpy writes(m_sim.get(), &PellexSimulator::valueWritten);
    startEditing(count);
    typeKeys(m_view->view(), QStringLiteral("22"));
    m_sim->setWithholdReplies(true);
    typeKeys(m_view->view(), QStringLiteral("R"));
    QVERIFY(count->getWriteInProgress());
    QVERIFY(!count->getError());
    QCOMPARE(count->textEdit()->text(), QStringLiteral("22"));

    // The write times out (the QML sets 2 s) and is rolled back.
    QTRY_VERIFY_WITH_TIMEOUT(!count->getWriteInProgress(), wait);
    QVERIFY(count->getError());
    QVERIFY2(count->getErrorMessage().startsWith(QStringLiteral("Value not written")),
             qPrintable(count->getErrorMessage()));

    // The link comes back: the control's own value shows again, and the
    // editor still says that 22 never got there.
    m_sim->setWithholdReplies(false);
    QTRY_VERIFY_WITH_TIMEOUT(variable->getValueReceived() && !variable->hasError(), wait);
    QTRY_COMPARE_WITH_TIMEOUT(count->textEdit()->text(), shown, wait);
    QVERIFY(count->getError());
    QVERIFY2(count->getErrorMessage().startsWith(QStringLiteral("Value not written")),
             qPrintable(count->getErrorMessage()));
    QCOMPARE(writes.size(), 0);
    QCOMPARE(m_sim->value(countHandle), before);

    // Moving on clears it.
    find<QQuickItem>("label")->forceActiveFocus();
    QTRY_VERIFY(!count->hasActiveFocus());
    QVERIFY(!count->getError());
    QCOMPARE(count->getErrorMessage(), QString());
}

QTEST_MAIN(tst_EditorsE2E)
#include "tst_editors_e2e.moc"
