// The binding rules every panel control follows, shown on ADisplay: holding,
// activation while visible, error, errorMessage, security lock, release when the
// widget goes, and the value text through the checked formatter.

#include "paneldevicefixture.h"
#include "qmltestview.h"
#include "qzdeclarativeadisplay.h"
#include "qzdeclarativedevice.h"
#include "qzsidbinding.h"
#include "testconnection.h"

#include <qzsidbool.h>
#include <qzsiderror.h>
#include <qzsidfile.h>
#include <qzsidfloat.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Exercises the rules of QZSidBinding, mostly through a C++-built or QML-loaded ADisplay, and on a
// plain QQuickItem where only the binding's own answers matter. init() gives each case a new
// PanelDeviceFixture, whose device hands out the variables and whose connection records the
// ActiveChanged calls. The cases bind a variable, change visibility, lock, error or focus, then
// compare the widget's state with the variable's and, for activation, with the recorded calls. A
// slot ending in _data() fills the table for the slot of the same name, which fetches the columns
// by name and type. Displays on the stack are destroyed before cleanup() drops the device.
class tst_QZSidBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sameVariableOnce();
    void visibilityActivates();
    void hiddenAncestorDeactivates();
    void createdInvisibleNeverActivates();
    void errorFollowsVariable_data();
    void errorFollowsVariable();
    void replaceDeactivatesOld();
    void readLockShown();
    void destroyedWidgetReleases();
    void deletedVariableReadsNull();
    void effectiveReadOnly_data();
    void effectiveReadOnly();
    void clearWriteErrors();
    void focusLossClearsWriteErrors_data();
    void focusLossClearsWriteErrors();
    void unitsRule();
    void textUsesCheckedFormat_data();
    void textUsesCheckedFormat();

private:
    int activeCalls(QZSidVariable *variable, bool active) const;

    // Rebuilt for every case, so recorded calls, the simulated security level and errors left on
    // variables cannot leak from one case into the next.
    std::unique_ptr<PanelDeviceFixture> m_panel;
};

void tst_QZSidBinding::init()
{
    m_panel = std::make_unique<PanelDeviceFixture>();
    // Drops anything recorded while the fixture was set up; the exact count in
    // visibilityActivates() and the empty list in createdInvisibleNeverActivates() rely on
    // starting from nothing.
    m_panel->connection.clearCalls();
}

void tst_QZSidBinding::cleanup()
{
    m_panel.reset();
}

int tst_QZSidBinding::activeCalls(QZSidVariable *variable, bool active) const
{
    int n = 0;
    for (const TestConnection::Call &call : m_panel->connection.calls(TestConnection::CallType::ActiveChanged)) {
        if (call.variable == variable && variable->getActive() == active)
            ++n;
    }
    return n;
}

void tst_QZSidBinding::sameVariableOnce()
{
    QZDeclarativeADisplay display;
    // The spy is attached before the first binding, so the expected count of 1 is that first
    // binding, and the second call with the same pointer has to stay silent.
    QSignalSpy changed(&display, &QZDeclarativeADisplay::sidVariableChanged);
    QZSidFloat *variable = m_panel->device.getFloat(QStringLiteral("Panel.Temperature"));
    display.setSidVariable(variable);
    display.setSidVariable(variable);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(display.getSidVariable(), variable);
    QVERIFY(variable->getActive());
}

// An item without a parent counts as visible in Qt Quick, so binding alone is enough to activate
// the variable; no window is needed.
void tst_QZSidBinding::visibilityActivates()
{
    QZDeclarativeADisplay display;
    QZSidFloat *variable = m_panel->device.getFloat(QStringLiteral("Panel.Temperature"));
    display.setSidVariable(variable);
    QVERIFY(variable->getActive());
    display.setVisible(false);
    QVERIFY(!variable->getActive());
    display.setVisible(true);
    QVERIFY(variable->getActive());
    // Each change reached the connection's read list.
    QCOMPARE(m_panel->connection.calls(TestConnection::CallType::ActiveChanged).size(), 3);
}

// The display's own visible property is left alone here. Qt Quick passes the parent's visibility
// down, and isVisible() reports the combined result, so the binding has to follow that and not
// just calls to setVisible() on the widget itself.
void tst_QZSidBinding::hiddenAncestorDeactivates()
{
    // Declared before the display on purpose: locals are destroyed in reverse order, so the child
    // goes first and the page does not try to delete a child that lives on the stack.
    QQuickItem page;
    QZDeclarativeADisplay display(&page);
    QZSidFloat *variable = m_panel->device.getFloat(QStringLiteral("Panel.Temperature"));
    display.setSidVariable(variable);
    QVERIFY(variable->getActive());
    page.setVisible(false);
    QVERIFY(!display.isVisible());
    QVERIFY(!variable->getActive());
    page.setVisible(true);
    QVERIFY(variable->getActive());
}

// Needs QML, because the sidVariable binding is evaluated while the object tree is being created.
// Activating at that moment and deactivating afterwards would end in the same getActive() state,
// but would leave two recorded calls behind; the empty call list rules that out.
void tst_QZSidBinding::createdInvisibleNeverActivates()
{
    m_panel->view = std::make_unique<QmlTestView>();
    // Has to be set before loadText(), since the QML text looks up testDevice as soon as its
    // bindings are first evaluated.
    m_panel->view->engine()->rootContext()->setContextProperty(QStringLiteral("testDevice"), &m_panel->device);
    QVERIFY2(m_panel->view->loadText("import QtQuick 2.0\nimport Zarvel 1.0\n"
                              "Item { width: 50; height: 50\n"
                              "  Item { visible: false\n"
                              "    ADisplay { objectName: \"display\"\n"
                              "      sidVariable: testDevice.getFloat(\"Panel.Temperature\") } } }\n"),
             qPrintable(m_panel->view->errors()));
    auto *display = m_panel->view->find<QZDeclarativeADisplay>(QStringLiteral("display"));
    QVERIFY(display);
    QVERIFY(display->getSidVariable());
    QVERIFY(!display->getSidVariable()->getActive());
    // Nothing ever reached the connection's read list.
    QVERIFY(m_panel->connection.calls(TestConnection::CallType::ActiveChanged).isEmpty());
}

void tst_QZSidBinding::errorFollowsVariable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("message");
    // Counts errorChanged from a new display, whose flag is already true. A good variable turns it
    // false (1); a read error after that turns it true again (2); an unknown name keeps the flag
    // but brings a message (1); without a definition neither flag nor message changes (0).
    QTest::addColumn<int>("changes");
    QTest::addColumn<bool>("withDefinition");
    QTest::newRow("valid, no error") << QStringLiteral("Panel.Temperature") << 0 << false << QString() << 1 << true;
    QTest::newRow("valid, read error") << QStringLiteral("Panel.Temperature") << 4 << true
                                       << QStringLiteral("Read value timeout") << 2 << true;
    // A name the read definition lacks says so (and the device warns); the
    // flag stays, the message changes, and errorChanged tells QML so.
    QTest::newRow("unknown name") << QStringLiteral("Panel.Missing") << 0 << true
                                  << QStringLiteral("Unknown variable Panel.Missing") << 1 << true;
    // Without a definition nothing is known about the name.
    QTest::newRow("no definition") << QStringLiteral("Panel.Temperature") << 0 << true << QString() << 0 << false;
}

void tst_QZSidBinding::errorFollowsVariable()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(bool, error);
    QFETCH(QString, message);
    QFETCH(int, changes);
    QFETCH(bool, withDefinition);

    // Both preparations must come before getFloat(): the definition has to be gone when the name
    // is looked up, and ignoreMessage() covers only warnings that arrive later. It also fails the
    // test if the announced warning does not come, so the unknown-name row checks the warning too.
    if (!withDefinition)
        m_panel->device.setSid(nullptr);
    else if (!message.isEmpty() && !code)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Device \"\": unknown variable %1 (the interface "
                                                                     "definition has no Float of that name)")
                                                          .arg(name)));
    QZDeclarativeADisplay display;
    // An unbound display reports an error. The expected signal counts start from this state.
    QVERIFY(display.getError());
    QSignalSpy errorChanged(&display, &QZDeclarativeADisplay::errorChanged);
    QZSidFloat *variable = m_panel->device.getFloat(name);
    display.setSidVariable(variable);
    // Set after binding, so the error reaches the display as a change on a variable it already
    // follows and not as part of the first evaluation.
    if (code)
        variable->setError(QZSidError(QZSidError::ErrorCode(code), QStringLiteral("test")));
    QCOMPARE(display.getError(), error);
    QCOMPARE(display.getErrorMessage(), message);
    QCOMPARE(errorChanged.count(), changes);
}

void tst_QZSidBinding::replaceDeactivatesOld()
{
    QZDeclarativeADisplay display;
    QZSidFloat *first = m_panel->device.getFloat(QStringLiteral("Panel.Temperature"));
    QZSidFloat *second = m_panel->device.getFloat(QStringLiteral("Panel.Hidden"));
    display.setSidVariable(first);
    display.setSidVariable(second);
    QVERIFY(!first->getActive());
    QVERIFY(second->getActive());
    // Attached after the second binding, so the signals of the two rebinds are not counted and
    // anything the spies see must come from the old variable.
    QSignalSpy errorChanged(&display, &QZDeclarativeADisplay::errorChanged);
    QSignalSpy textChanged(&display, &QZDeclarativeADisplay::textChanged);
    // The first variable is still alive and still emits its own signals; a connection left over
    // from the earlier binding would show up as a count above 0 or as an error on the display.
    first->setError(QZSidError(QZSidError::ReadValueTimeout, QString()));
    first->setValue(3.0);
    QCOMPARE(errorChanged.count(), 0);
    QCOMPARE(textChanged.count(), 0);
    QVERIFY(!display.getError());
}

// Panel.Secret is locked for reading at the level the fixture starts with, and level 2 lifts the
// lock. The display has to notice both without being bound again.
void tst_QZSidBinding::readLockShown()
{
    QZDeclarativeADisplay display;
    QSignalSpy lockChanged(&display, &QZDeclarativeADisplay::securityLockChanged);
    QZSidFloat *secret = m_panel->device.getFloat(QStringLiteral("Panel.Secret"));
    display.setSidVariable(secret);
    QVERIFY(display.getSecurityLock());
    m_panel->connection.simulateSecurityLevel(2);
    QVERIFY(!display.getSecurityLock());
    // One notice for the lock appearing and one for it going; the lower bound leaves room for
    // repeated notices.
    QVERIFY(lockChanged.count() >= 2);
}

void tst_QZSidBinding::destroyedWidgetReleases()
{
    QZSidFloat *variable = m_panel->device.getFloat(QStringLiteral("Panel.Temperature"));
    {
        // The inner scope runs the display's destructor while the variable is still alive, so its
        // state can be read afterwards.
        QZDeclarativeADisplay display;
        display.setSidVariable(variable);
        QVERIFY(variable->getActive());
    }
    // Nothing keeps the variable polled once its widget is gone.
    QVERIFY(!variable->getActive());
    const auto calls = m_panel->connection.calls(TestConnection::CallType::ActiveChanged);
    QVERIFY(!calls.isEmpty());
    // The inactive flag alone would only prove a change on the variable; the last recorded call
    // shows that the release also reached the connection.
    QCOMPARE(calls.last().variable, variable);
}

void tst_QZSidBinding::deletedVariableReadsNull()
{
    QZDeclarativeADisplay display;
    QZSidFloat *variable = m_panel->device.getFloat(QStringLiteral("Panel.Temperature"));
    display.setSidVariable(variable);
    QVERIFY(!display.getError());
    // Deleted directly, without telling the display. The stored pointer has to become null by
    // itself, because the display gets no call in which it could clear it.
    delete variable;
    QCOMPARE(display.getSidVariable(), nullptr);
    // The last derived state stays until the next evaluation; nothing crashes.
    QVERIFY(!display.getError());
    QCOMPARE(display.getText(), QString());
    // Hiding and unbinding would both normally deactivate the bound variable, so these are the
    // calls that would touch the deleted object if the binding still held its address.
    display.setVisible(false);
    display.setSidVariable(nullptr);
}

void tst_QZSidBinding::effectiveReadOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("readOnly");
    // Expected result of inputBlocked(), and negated also that of canWrite(). It differs from
    // readOnly in the unbound row only: such a control does not present itself as read-only, yet
    // it takes no input because there is nothing to write to.
    QTest::addColumn<bool>("blocked");
    QTest::newRow("read-write") << QStringLiteral("Panel.Lamp") << false << true << false << false;
    QTest::newRow("own flag") << QStringLiteral("Panel.Lamp") << true << true << true << true;
    QTest::newRow("disabled") << QStringLiteral("Panel.Lamp") << false << false << true << true;
    QTest::newRow("read-only item") << QStringLiteral("Panel.Temperature") << false << true << true << true;
    QTest::newRow("invalid") << QStringLiteral("Panel.Missing") << false << true << true << true;
    QTest::newRow("write-locked") << QStringLiteral("Panel.Guarded") << false << true << true << true;
    QTest::newRow("unbound") << QString() << false << true << false << true;
}

void tst_QZSidBinding::effectiveReadOnly()
{
    QFETCH(QString, name);
    QFETCH(bool, own);
    QFETCH(bool, enabled);
    QFETCH(bool, readOnly);
    QFETCH(bool, blocked);

    QQuickItem item;
    item.setEnabled(enabled);
    QZSidBinding binding(&item);
    // The rows use one Float, Panel.Temperature; the other names are asked for as Bool, and an
    // empty name leaves the binding without a variable. The cast gives both branches of the
    // conditional a common type, since the two variable classes do not convert to each other.
    if (!name.isEmpty())
        binding.rebind(name.contains(QLatin1String("Temperature")) ? static_cast<QZSidVariable *>(
                                                                         m_panel->device.getFloat(name))
                                                                   : m_panel->device.getBoolean(name));
    QCOMPARE(binding.effectiveReadOnly(own), readOnly);
    QCOMPARE(binding.inputBlocked(own), blocked);
    QCOMPARE(binding.canWrite(own), !blocked);
}

void tst_QZSidBinding::clearWriteErrors()
{
    QQuickItem item;
    QZSidBinding binding(&item);
    QZSidBool *lamp = m_panel->device.getBoolean(QStringLiteral("Panel.Lamp"));
    binding.rebind(lamp);
    // One variable goes through the three write codes in turn; each round must end at code 0, so
    // the next one starts from a clean state.
    for (QZSidError::ErrorCode code : {QZSidError::WriteValueFailed, QZSidError::WriteValueTimedOut,
                                       QZSidError::WriteSecurityLockout}) {
        lamp->setError(QZSidError(code, QString()));
        binding.clearWriteErrors();
        QCOMPARE(lamp->getError().getCode(), 0);
    }
    // A read error says something about the displayed value and not about a failed input, so
    // clearing write errors must leave its code as it is.
    lamp->setError(QZSidError(QZSidError::ReadValueTimeout, QString()));
    binding.clearWriteErrors();
    QCOMPARE(lamp->getError().getCode(), int(QZSidError::ReadValueTimeout));
}

void tst_QZSidBinding::focusLossClearsWriteErrors_data()
{
    QTest::addColumn<bool>("focus");
    // The code expected after the focus change. Both rows start from WriteValueFailed, so the
    // difference comes from the focus argument alone.
    QTest::addColumn<int>("code");
    QTest::newRow("focus gained keeps the write error") << true << int(QZSidError::WriteValueFailed);
    QTest::newRow("focus lost clears the write error") << false << 0;
}

void tst_QZSidBinding::focusLossClearsWriteErrors()
{
    QFETCH(bool, focus);
    QFETCH(int, code);
    QQuickItem item;
    QZSidBinding binding(&item);
    binding.itemFocusChanged(false); // no variable bound: nothing to clear
    QZSidBool *lamp = m_panel->device.getBoolean(QStringLiteral("Panel.Lamp"));
    binding.rebind(lamp);
    lamp->setError(QZSidError(QZSidError::WriteValueFailed, QString()));
    binding.itemFocusChanged(focus);
    QCOMPARE(lamp->getError().getCode(), code);
}

// The rule rests on the difference between a null and an empty QString: null means nothing was set
// and the variable's own unit applies, while an empty string is a choice and shows no unit.
void tst_QZSidBinding::unitsRule()
{
    QZSidFloat *temperature = m_panel->device.getFloat(QStringLiteral("Panel.Temperature"));
    QCOMPARE(QZSidBinding::units(QString(), temperature), QStringLiteral("degC"));
    QCOMPARE(QZSidBinding::units(QStringLiteral(""), temperature), QStringLiteral(""));
    // Needed besides the comparison above, because QString treats null and empty as equal; without
    // isNull() a lost distinction would go unnoticed.
    QVERIFY(!QZSidBinding::units(QStringLiteral(""), temperature).isNull());
    QCOMPARE(QZSidBinding::units(QStringLiteral("K"), temperature), QStringLiteral("K"));
    QVERIFY(QZSidBinding::units(QString(), nullptr).isNull());

    // Storing: an empty string replaces a null one (it hides the unit).
    QString stored;
    // storeUnits() returns whether the stored string changed: null to null is false, null to empty
    // true, empty to empty false, empty to null true. A plain comparison with == would miss the
    // second and the fourth.
    QVERIFY(!QZSidBinding::storeUnits(stored, QString()));
    QVERIFY(QZSidBinding::storeUnits(stored, QStringLiteral("")));
    QVERIFY(!stored.isNull());
    QVERIFY(!QZSidBinding::storeUnits(stored, QStringLiteral("")));
    QVERIFY(QZSidBinding::storeUnits(stored, QString()));
    QVERIFY(stored.isNull());
}

void tst_QZSidBinding::textUsesCheckedFormat_data()
{
    QTest::addColumn<QString>("format");
    // A null text marks a format that must be refused; textUsesCheckedFormat() then compares with
    // the variable's default form instead of a fixed string.
    QTest::addColumn<QString>("text");
    QTest::newRow("default") << QString() << QStringLiteral("2.500");
    QTest::newRow("two decimals") << QStringLiteral("%.2f") << QStringLiteral("2.50");
    // Formats that would read or write memory through a printf-style call.
    QTest::newRow("string conversion") << QStringLiteral("%s%s%s%s") << QString();
    QTest::newRow("write conversion") << QStringLiteral("%n") << QString();
    QTest::newRow("two conversions") << QStringLiteral("%f %f") << QString();
    // A valid conversion that asks for almost a billion characters of padding, so checking the
    // conversion letter alone is not enough.
    QTest::newRow("huge width") << QStringLiteral("%999999999f") << QString();
}

void tst_QZSidBinding::textUsesCheckedFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, text);

    m_panel->view = std::make_unique<QmlTestView>();
    m_panel->view->engine()->rootContext()->setContextProperty(QStringLiteral("testDevice"), &m_panel->device);
    // The property shown is a QML binding on text. It is updated through text's change signal, so
    // reading it would reveal a stale value if the display reformatted without notifying.
    QVERIFY2(m_panel->view->loadText("import QtQuick 2.0\nimport Zarvel 1.0\n"
                              "ADisplay { objectName: \"display\"; width: 50; height: 20\n"
                              "  sidVariable: testDevice.getFloat(\"Panel.Temperature\")\n"
                              "  property string shown: text }\n"),
             qPrintable(m_panel->view->errors()));
    auto *display = m_panel->view->find<QZDeclarativeADisplay>(QStringLiteral("display"));
    QVERIFY(display);
    auto *variable = qobject_cast<QZSidFloat *>(display->getSidVariable());
    QVERIFY(variable);
    // The value comes before the format, so setting the format has to redo the text from the value
    // already held: 2.5 becomes "2.50" with "%.2f".
    variable->setValueFromQVariant(2.5);
    display->setProperty("format", format);
    const QString shown = display->property("shown").toString();
    if (text.isNull()) {
        // A refused format falls back to the variable's default form.
        QCOMPARE(shown, variable->toFormattedString(QString()));
    } else {
        QCOMPARE(shown, text);
    }
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included at
// the end. QTEST_MAIN supplies main() and the application object that the QML engine needs.
QTEST_MAIN(tst_QZSidBinding)
#include "tst_qzsidbinding.moc"
