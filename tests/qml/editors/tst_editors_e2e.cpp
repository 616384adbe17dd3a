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

#include <qzsidfloat.h>
#include <qzsidintegerkind.h>

#include <QFile>
#include <QQmlContext>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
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
    void limitsAsDeclared_data();
    void limitsAsDeclared();
    void stalledWriteMessagesApart();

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
    for (const char *name : {"steps", "positive", "small", "span", "short", "open", "openReal", "openSingle", "u16",
                             "u32", "shut"}) {
        // An editor that refused its variable is the failure of the tests
        // that use it, not of every test.
        if (QZSidVariable *variable = variableOf(find<QQuickItem>(name)))
            QTRY_VERIFY_WITH_TIMEOUT(variable->getValueReceived(), wait);
    }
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
    auto *variable = qobject_cast<QZSidInteger *>(count->getSidVariable());
    QVERIFY(variable);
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

namespace {

// A value as the control sends it for the variable (its kind, size and
// precision), and the value the variable then holds.
QByteArray encodeFor(const QZSidVariable *variable, double value)
{
    if (const auto *real = qobject_cast<const QZSidFloat *>(variable)) {
        return real->getPrecision() == QZSidFloat::DoublePrecision ? PellexSimulator::encodeDouble(value)
                                                                   : PellexSimulator::encodeFloat(float(value));
    }
    return PellexSimulator::encodeInteger(qint64(value), variable->property("size").toInt());
}

} // namespace

void tst_EditorsE2E::limitsAsDeclared_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<double>("start"); // NaN: the value the control starts with
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("written"); // empty: nothing may be written
    QTest::addColumn<QString>("message"); // the refusal shown, empty for none

    // Actions: "type:" keys typed in an edit (started and confirmed with
    // Return; keys as typeKeys() reads them, 'a' to 'j' the keypad's number
    // keys), "keys:" keys on the focused editor (U PageUp, N PageDown),
    // "click:" a step button clicked with the mouse, "script:" a value a QML
    // script sets on the editor's variable.
    const double none = std::nan("");
    const QString exceeds = QStringLiteral("Value exceeds limits");
    const auto int32 = [](qint64 v) { return PellexSimulator::encodeInteger(v, 4); };
    const auto real = [](double v) { return PellexSimulator::encodeDouble(v); };
    const auto single = [](float v) { return PellexSimulator::encodeFloat(v); };

    // An integer of limits 10 and 20, both exclusive.
    QTest::newRow("integer, exclusive minimum typed") << "open" << none << "type:10" << QByteArray() << exceeds;
    QTest::newRow("integer, exclusive maximum typed") << "open" << none << "type:20" << QByteArray() << exceeds;
    QTest::newRow("integer, exclusive minimum on the keypad") << "open" << none << "type:ba" << QByteArray() << exceeds;
    QTest::newRow("integer, exclusive maximum on the keypad") << "open" << none << "type:ca" << QByteArray() << exceeds;
    QTest::newRow("integer, next inside the minimum") << "open" << none << "type:11" << int32(11) << QString();
    QTest::newRow("integer, next inside the maximum on the keypad") << "open" << none << "type:bj" << int32(19)
                                                                    << QString();
    QTest::newRow("integer, PageUp at the last allowed value") << "open" << 19.0 << "keys:U" << QByteArray()
                                                               << QString();
    QTest::newRow("integer, PageDown at the first allowed value") << "open" << 11.0 << "keys:N" << QByteArray()
                                                                  << QString();
    QTest::newRow("integer, step button at the last allowed value") << "open" << 19.0 << "click:openUp"
                                                                    << QByteArray() << QString();
    QTest::newRow("integer, step button at the first allowed value") << "open" << 11.0 << "click:openDown"
                                                                     << QByteArray() << QString();
    QTest::newRow("integer, step button to the last allowed value") << "open" << 18.0 << "click:openUp" << int32(19)
                                                                    << QString();
    QTest::newRow("integer, script sets the exclusive minimum") << "open" << none << "script:10" << int32(11)
                                                                << QString();
    QTest::newRow("integer, script sets beyond the maximum") << "open" << none << "script:25" << int32(19)
                                                             << QString();
    // 10 and 11, both exclusive: no value at all.
    QTest::newRow("integer, no value inside, typed") << "shut" << none << "type:11" << QByteArray() << exceeds;
    QTest::newRow("integer, no value inside, stepped") << "shut" << none << "keys:U" << QByteArray() << QString();
    QTest::newRow("integer, no value inside, script") << "shut" << none << "script:11" << QByteArray() << QString();

    // A double of limits 10 and 20, both exclusive.
    QTest::newRow("analog, exclusive minimum typed") << "openReal" << none << "type:10" << QByteArray() << exceeds;
    QTest::newRow("analog, exclusive maximum typed") << "openReal" << none << "type:20.0" << QByteArray() << exceeds;
    QTest::newRow("analog, exclusive maximum on the keypad") << "openReal" << none << "type:ca" << QByteArray()
                                                             << exceeds;
    QTest::newRow("analog, inside") << "openReal" << none << "type:19.5" << real(19.5) << QString();
    QTest::newRow("analog, PageUp stops inside the maximum") << "openReal" << 19.9 << "keys:U"
                                                             << real(std::nextafter(20.0, 0.0)) << QString();
    QTest::newRow("analog, step button stops inside the maximum") << "openReal" << 19.9 << "click:openRealUp"
                                                                  << real(std::nextafter(20.0, 0.0)) << QString();
    QTest::newRow("analog, step button stops inside the minimum") << "openReal" << 10.05 << "click:openRealDown"
                                                                  << real(std::nextafter(10.0, 20.0)) << QString();
    QTest::newRow("analog, script sets the exclusive maximum") << "openReal" << none << "script:20"
                                                               << real(std::nextafter(20.0, 0.0)) << QString();

    // A single-precision float of limits 10 and 20, both exclusive: what
    // narrows to a limit is the limit.
    QTest::newRow("single, exclusive minimum typed") << "openSingle" << none << "type:10" << QByteArray() << exceeds;
    QTest::newRow("single, narrowed to the minimum") << "openSingle" << none << "type:10.0000001" << QByteArray()
                                                     << exceeds;
    QTest::newRow("single, narrowed to the maximum") << "openSingle" << none << "type:19.9999999" << QByteArray()
                                                     << exceeds;
    QTest::newRow("single, inside") << "openSingle" << none << "type:19.5" << single(19.5f) << QString();
    QTest::newRow("single, step button stops inside the maximum") << "openSingle" << 19.9 << "click:openSingleUp"
                                                                  << single(std::nextafter(20.0f, 0.0f)) << QString();
    QTest::newRow("single, step button stops inside the minimum") << "openSingle" << 10.05 << "click:openSingleDown"
                                                                  << single(std::nextafter(10.0f, 20.0f)) << QString();
    QTest::newRow("single, script sets the exclusive minimum") << "openSingle" << none << "script:10"
                                                               << single(std::nextafter(10.0f, 20.0f)) << QString();

    // Unsigned variables in the integer editor: 16 bits without limits; 32
    // bits from 5 to 4294967295 exclusive.
    QTest::newRow("unsigned 16, largest") << "u16" << none << "type:65535" << PellexSimulator::encodeInteger(65535, 2)
                                          << QString();
    QTest::newRow("unsigned 16, keypad digits") << "u16" << none << "type:hb" << PellexSimulator::encodeInteger(71, 2)
                                                << QString();
    QTest::newRow("unsigned 16, negative") << "u16" << none << "type:-1" << QByteArray() << exceeds;
    QTest::newRow("unsigned 16, keypad plus-minus") << "u16" << none << "type:~f" << QByteArray() << exceeds;
    QTest::newRow("unsigned 16, beyond 16 bits") << "u16" << none << "type:65536" << QByteArray() << exceeds;
    QTest::newRow("unsigned 16, step down") << "u16" << none << "keys:N" << PellexSimulator::encodeInteger(6, 2)
                                            << QString();
    QTest::newRow("unsigned 32, beyond a signed value") << "u32" << none << "type:4000000000" << int32(4000000000)
                                                        << QString();
    QTest::newRow("unsigned 32, exclusive maximum") << "u32" << none << "type:4294967295" << QByteArray() << exceeds;
    QTest::newRow("unsigned 32, below the minimum") << "u32" << none << "type:4" << QByteArray() << exceeds;
    QTest::newRow("unsigned 32, PageUp at the last allowed value") << "u32" << 4294967294.0 << "keys:U"
                                                                   << QByteArray() << QString();
}

// Every widget that writes a number keeps within the limits as the definition
// declares them, exclusive ones included: a typed value outside is refused, a
// step stops at the last allowed value, a script's value is brought to the
// nearest allowed one; checked in the simulator's record of writes.
void tst_EditorsE2E::limitsAsDeclared()
{
    QFETCH(QString, editor);
    QFETCH(double, start);
    QFETCH(QString, action);
    QFETCH(QByteArray, written);
    QFETCH(QString, message);
    auto *item = m_view->find<QQuickItem>(editor);
    QVERIFY(item);
    QZSidVariable *variable = variableOf(item);
    QVERIFY2(variable, "the editor took its variable");
    const quint32 handle = variable->getPellexHandle();
    if (!std::isnan(start)) {
        m_sim->setValue(handle, encodeFor(variable, start));
        QTRY_COMPARE_WITH_TIMEOUT(encodeFor(variable, variable->getValueAsQVariant().toDouble()).toHex(),
                                  encodeFor(variable, start).toHex(), wait);
    }
    const QByteArray before = m_sim->value(handle);
    QSignalSpy writes(m_sim.get(), &PellexSimulator::valueWritten);

    const QString how = action.section(QLatin1Char(':'), 0, 0);
    const QString what = action.section(QLatin1Char(':'), 1);
    if (how == QLatin1String("type")) {
        startEditing(item);
        typeKeys(m_view->view(), what + QStringLiteral("R"));
    } else if (how == QLatin1String("keys")) {
        item->forceActiveFocus();
        QTRY_VERIFY(item->hasActiveFocus());
        typeKeys(m_view->view(), what);
    } else if (how == QLatin1String("click")) {
        auto *button = m_view->find<QQuickItem>(what);
        QVERIFY(button);
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(m_view->view(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    } else {
        QCOMPARE(how, QStringLiteral("script"));
        QQmlExpression script(qmlContext(item), item, QStringLiteral("sidVariable.value = ") + what);
        script.evaluate();
        QVERIFY2(!script.hasError(), qPrintable(script.error().toString()));
    }

    if (!written.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(writes.size(), 1, wait);
        QCOMPARE(writes.first().at(0).toUInt(), handle);
        QCOMPARE(writes.first().at(1).toByteArray().toHex(), written.toHex());
        QTRY_VERIFY_WITH_TIMEOUT(!variable->getWriteInProgress(), wait);
        QCOMPARE(m_sim->value(handle).toHex(), written.toHex());
        QVERIFY(!item->property("error").toBool());
        return;
    }
    // Nothing went out: a write is marked under way as it is handed to the
    // connection, before anything reaches the control.
    QVERIFY(!variable->getWriteInProgress());
    QCOMPARE(item->property("error").toBool(), !message.isEmpty());
    const QString shown = item->property("errorMessage").toString();
    QVERIFY2(message.isEmpty() ? shown.isEmpty() : shown.endsWith(message), qPrintable(shown));
    QCOMPARE(writes.size(), 0);
    QCOMPARE(m_sim->value(handle), before);
}

// A write that stalls, a second value confirmed meanwhile, then the link
// closed under the write: the editor names both causes, each on its own, in
// every message it announces on the way.
void tst_EditorsE2E::stalledWriteMessagesApart()
{
    auto *count = find<QZDeclarativeAIntegerEdit>("count");
    QStringList announced;
    QObject listening; // the recording ends with this test function
    connect(count, &QZDeclarativeValueEditBase::errorChanged, &listening,
            [&announced, count] { announced.append(count->getErrorMessage()); });
    startEditing(count);
    typeKeys(m_view->view(), QStringLiteral("22"));
    m_sim->setWithholdReplies(true);
    typeKeys(m_view->view(), QStringLiteral("R"));
    QVERIFY(count->getWriteInProgress());
    startEditing(count);
    typeKeys(m_view->view(), QStringLiteral("33R"));
    QCOMPARE(count->getErrorMessage(), QStringLiteral("Write in progress"));

    // The link is closed under the write.
    m_sim->dropConnections();
    QTRY_VERIFY_WITH_TIMEOUT(!count->getWriteInProgress(), wait);
    QVERIFY(count->getError());
    const QString closed = QStringLiteral("Connection closed before the write was answered");
    QVERIFY2(announced.join(QLatin1Char('|')).contains(closed), qPrintable(announced.join(QLatin1Char('|'))));
    // Every text that follows another one starts after a separator.
    const QStringList refusals = {QStringLiteral("Write in progress"), QStringLiteral("Value not written")};
    for (const QString &message : std::as_const(announced)) {
        for (const QString &refusal : refusals) {
            const qsizetype at = message.indexOf(refusal);
            QVERIFY2(at <= 0 || message.mid(at - 2, 2) == QStringLiteral(";\n"), qPrintable(message));
        }
    }
    QVERIFY2(announced.contains(closed + QStringLiteral(";\nWrite in progress")),
             qPrintable(announced.join(QLatin1Char('|'))));
}

QTEST_MAIN(tst_EditorsE2E)
#include "tst_editors_e2e.moc"
