// LED, check box, radio box and radio group over boolean variables of a device
// whose connection is a test double: what they show, what they write and when
// they refuse.

#include "paneldevicefixture.h"
#include "qmltestview.h"
#include "qzdeclarativeacheckbox.h"
#include "qzdeclarativealed.h"
#include "qzdeclarativearadiobox.h"
#include "qzdeclarativedevice.h"
#include "qzdeclarativeradiogroup.h"
#include "testconnection.h"

#include <qzsidfile.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Checks the boolean controls from both ends: what they show, and which calls they cause on a
// TestConnection that records them. The fixture is rebuilt for each test, and its device is
// visible to QML under the name dev. Most tests load a QML snippet, find the control by its
// objectName and act on it by mouse, key, focus or setter; the others build the control directly
// in C++. Recorded calls add up within a test, so tests that expect no write clear the record once
// the control is bound.
class tst_QZBooleanControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void ledFollowsValue_data();
    void ledFollowsValue();
    void ledWithoutVariable();
    void checkBoxInvertedSignals();
    void checkBoxClickWrites();
    void checkBoxReturnOnRelease();
    void checkBoxRefusesWhenReadOnly_data();
    void checkBoxRefusesWhenReadOnly();
    void focusLossClearsWriteErrors();
    void radioGroupExclusive();
    void radioGroupForgetsDestroyedBox();

private:
    // Wraps the body in the imports and a 200 by 100 Item, so a control of 40 by 40 at the origin
    // is hit by a click at (20, 20). On false, the view's errors() holds the text that the callers
    // print.
    bool load(const QByteArray &body);

    // Holds the device, the connection and the view of the running test. Item pointers taken from
    // the view are valid until cleanup resets it.
    std::unique_ptr<PanelDeviceFixture> m_panel;
};

void tst_QZBooleanControls::init()
{
    m_panel = std::make_unique<PanelDeviceFixture>();
    m_panel->view = std::make_unique<QmlTestView>();
    // The name has to exist before load(), because the sidVariable bindings call dev while the
    // document is being created. A context property does not take ownership, so the device stays
    // with the fixture.
    m_panel->view->engine()->rootContext()->setContextProperty(QStringLiteral("dev"), &m_panel->device);
}

void tst_QZBooleanControls::cleanup()
{
    m_panel.reset();
}

bool tst_QZBooleanControls::load(const QByteArray &body)
{
    return m_panel->view->loadText("import QtQuick 2.0\nimport Zarvel 1.0\nItem { width: 200; height: 100\n"
                                   + body + "\n}\n");
}

void tst_QZBooleanControls::ledFollowsValue_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<bool>("value");
    // The expected state is the value flipped when inverted is set: value false with inverted true
    // gives on, value true with inverted true gives off.
    QTest::addColumn<bool>("on");
    QTest::newRow("plain off") << false << false << false;
    QTest::newRow("plain on") << false << true << true;
    QTest::newRow("inverted off") << true << false << true;
    QTest::newRow("inverted on") << true << true << false;
}

void tst_QZBooleanControls::ledFollowsValue()
{
    QFETCH(bool, inverted);
    QFETCH(bool, value);
    QFETCH(bool, on);
    // The row's flag is spliced in as QML text, so inverted is in place from creation. The child
    // Rectangle turns led.on into a colour, which tests the property as QML bindings see it.
    QVERIFY2(load("ALed { id: led; objectName: \"led\"; width: 40; height: 40\n"
                  "  inverted: " + QByteArray(inverted ? "true" : "false") + "\n"
                  "  sidVariable: dev.getBoolean(\"Panel.Lamp\")\n"
                  "  Rectangle { anchors.fill: parent; color: led.on ? \"#00ff00\" : \"#000000\" } }"),
             qPrintable(m_panel->view->errors()));
    auto *led = m_panel->view->find<QZDeclarativeALed>(QStringLiteral("led"));
    QVERIFY(led);
    QSignalSpy onChanged(led, &QZDeclarativeALed::onChanged);
    // The value is set on the variable, as if it came from the device, and the LED has to follow
    // without being touched itself.
    led->getSidVariable()->setValueFromQVariant(value);
    QCOMPARE(led->getOn(), on);
    // The property is compared at once, but the picture needs a rendered frame, so the pixel is
    // polled.
    QTRY_COMPARE(m_panel->view->pixel(20, 20), on ? QColor(Qt::green) : QColor(Qt::black));
    QVERIFY(!led->getError());
}

void tst_QZBooleanControls::ledWithoutVariable()
{
    // With no variable the value counts as false and the LED reports an error. Inversion still
    // applies, so setInverted(true) alone turns it on and emits both change signals once.
    QZDeclarativeALed led;
    QVERIFY(!led.getOn());
    QVERIFY(led.getError());
    QSignalSpy invertedChanged(&led, &QZDeclarativeALed::invertedChanged);
    QSignalSpy onChanged(&led, &QZDeclarativeALed::onChanged);
    led.setInverted(true);
    QVERIFY(led.getOn());
    QCOMPARE(invertedChanged.count(), 1);
    QCOMPARE(onChanged.count(), 1);
}

void tst_QZBooleanControls::checkBoxInvertedSignals()
{
    QZDeclarativeACheckBox box;
    box.setSidVariable(m_panel->device.getBoolean(QStringLiteral("Panel.Enable")));
    // Drops whatever binding the variable recorded, so the zero expected below speaks for the
    // inversion alone.
    m_panel->connection.clearCalls();
    QSignalSpy checkedChanged(&box, &QZDeclarativeACheckBox::checkedChanged);
    // The variable holds false, so inverting makes the box show checked. That is a change of
    // display: checkedChanged fires once, but nothing may be written to the device.
    box.setInverted(true);
    QCOMPARE(checkedChanged.count(), 1);
    QVERIFY(box.getChecked());
    QCOMPARE(m_panel->connection.callCount(TestConnection::CallType::ValueChanged), 0);
}

void tst_QZBooleanControls::checkBoxClickWrites()
{
    QVERIFY2(load("ACheckBox { id: box; objectName: \"box\"; width: 40; height: 40\n"
                  "  sidVariable: dev.getBoolean(\"Panel.Enable\")\n"
                  "  MouseArea { anchors.fill: parent; onClicked: box.clicked() } }"),
             qPrintable(m_panel->view->errors()));
    auto *box = m_panel->view->find<QZDeclarativeACheckBox>(QStringLiteral("box"));
    QVERIFY(box);
    QVERIFY(!box->getChecked());
    // The click lands in the MouseArea, whose handler calls box.clicked(). That toggles the box
    // and writes the variable, one recorded call per click: 1 after the first, 2 after the second.
    QTest::mouseClick(m_panel->view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(box->getChecked());
    QCOMPARE(m_panel->connection.callCount(TestConnection::CallType::ValueChanged), 1);
    // The box takes the focus as part of clicked(), although it was the MouseArea that received
    // the mouse event.
    QVERIFY(box->hasActiveFocus());
    QTest::mouseClick(m_panel->view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(!box->getChecked());
    QCOMPARE(m_panel->connection.callCount(TestConnection::CallType::ValueChanged), 2);
}

void tst_QZBooleanControls::checkBoxReturnOnRelease()
{
    QVERIFY2(load("ACheckBox { objectName: \"box\"; width: 40; height: 40; focus: true\n"
                  "  sidVariable: dev.getBoolean(\"Panel.Enable\") }"),
             qPrintable(m_panel->view->errors()));
    auto *box = m_panel->view->find<QZDeclarativeACheckBox>(QStringLiteral("box"));
    QVERIFY(box);
    box->forceActiveFocus();
    // Key events go to the item with the active focus, so the test waits for it before sending
    // Return.
    QTRY_VERIFY(box->hasActiveFocus());
    QTest::keyPress(m_panel->view->view(), Qt::Key_Return);
    // The press alone must not toggle; the change comes with the release.
    QVERIFY(!box->getChecked());
    QTest::keyRelease(m_panel->view->view(), Qt::Key_Return);
    QVERIFY(box->getChecked());
}

void tst_QZBooleanControls::checkBoxRefusesWhenReadOnly_data()
{
    // Each row is a fragment of QML placed inside the check box. The last one is empty, which
    // leaves the box without a variable.
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("own read-only flag") << QByteArray("readOnly: true; sidVariable: dev.getBoolean(\"Panel.Enable\")");
    QTest::newRow("disabled") << QByteArray("enabled: false; sidVariable: dev.getBoolean(\"Panel.Enable\")");
    QTest::newRow("write-locked") << QByteArray("sidVariable: dev.getBoolean(\"Panel.Guarded\")");
    QTest::newRow("unknown name") << QByteArray("sidVariable: dev.getBoolean(\"Panel.Missing\")");
    QTest::newRow("no variable") << QByteArray("");
}

void tst_QZBooleanControls::checkBoxRefusesWhenReadOnly()
{
    QFETCH(QByteArray, settings);
    QVERIFY2(load("ACheckBox { id: box; objectName: \"box\"; width: 40; height: 40; " + settings + "\n"
                  "  MouseArea { anchors.fill: parent; onClicked: box.clicked() } }"),
             qPrintable(m_panel->view->errors()));
    auto *box = m_panel->view->find<QZDeclarativeACheckBox>(QStringLiteral("box"));
    QVERIFY(box);
    // Cleared after loading, so the final count covers just the two attempts that follow.
    m_panel->connection.clearCalls();
    QTest::mouseClick(m_panel->view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // A second way in, past the mouse: the setter must refuse as well, so the rule cannot live in
    // the click handling alone.
    box->setChecked(true);
    QVERIFY(!box->getChecked());
    QCOMPARE(m_panel->connection.callCount(TestConnection::CallType::ValueChanged), 0);
}

void tst_QZBooleanControls::focusLossClearsWriteErrors()
{
    QVERIFY2(load("ACheckBox { objectName: \"box\"; width: 40; height: 40\n"
                  "  sidVariable: dev.getBoolean(\"Panel.Enable\") }\n"
                  "Item { objectName: \"other\"; x: 100; width: 40; height: 40 }"),
             qPrintable(m_panel->view->errors()));
    auto *box = m_panel->view->find<QZDeclarativeACheckBox>(QStringLiteral("box"));
    auto *other = m_panel->view->find<QQuickItem>(QStringLiteral("other"));
    box->forceActiveFocus();
    QTRY_VERIFY(box->hasActiveFocus());
    // The error is put straight on the variable, with no failed write needed; the box reports it
    // as its own until the focus moves to the other item.
    box->getSidVariable()->setError(QZSidError(QZSidError::WriteValueFailed, QString()));
    QVERIFY(box->getError());
    other->forceActiveFocus();
    QTRY_VERIFY(!box->getError());
}

void tst_QZBooleanControls::radioGroupExclusive()
{
    // The Row places the boxes side by side, a from x 0 to 40, b from 40 to 80 and c from 80 to
    // 120, so a click at (20, 20) hits a. There is no MouseArea here: the controls handle the
    // click themselves.
    QVERIFY2(load("RadioGroup { objectName: \"group\"; anchors.fill: parent\n"
                  "  Row {\n"
                  "    ARadioBox { id: a; objectName: \"a\"; width: 40; height: 40; sidVariable: dev.getBoolean(\"Panel.ModeA\") }\n"
                  "    ARadioBox { id: b; objectName: \"b\"; width: 40; height: 40; sidVariable: dev.getBoolean(\"Panel.ModeB\") }\n"
                  "    ARadioBox { id: c; objectName: \"c\"; width: 40; height: 40; inverted: true\n"
                  "                sidVariable: dev.getBoolean(\"Panel.ModeC\") } } }"),
             qPrintable(m_panel->view->errors()));
    auto *group = m_panel->view->find<QZDeclarativeRadioGroup>(QStringLiteral("group"));
    auto *a = m_panel->view->find<QZDeclarativeARadioBox>(QStringLiteral("a"));
    auto *b = m_panel->view->find<QZDeclarativeARadioBox>(QStringLiteral("b"));
    auto *c = m_panel->view->find<QZDeclarativeARadioBox>(QStringLiteral("c"));
    QVERIFY(group && a && b && c);
    QCOMPARE(group->radioBoxes().size(), 3);
    // Makes b the checked box first, so that the click on a has something to undo.
    b->getSidVariable()->setValueFromQVariant(true);
    // Clicking a sets it; the group writes the others' unchecked value
    // (false, and true for the inverted box).
    QTest::mouseClick(m_panel->view->view(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(a->getChecked());
    QVERIFY(!b->getChecked());
    QVERIFY(!c->getChecked());
    QCOMPARE(a->getSidVariable()->getValue(), true);
    QCOMPARE(b->getSidVariable()->getValue(), false);
    QCOMPARE(c->getSidVariable()->getValue(), true);
}

void tst_QZBooleanControls::radioGroupForgetsDestroyedBox()
{
    QZDeclarativeRadioGroup group;
    auto *a = new QZDeclarativeARadioBox(&group);
    auto *b = new QZDeclarativeARadioBox(&group);
    a->setParentItem(&group);
    b->setParentItem(&group);
    // No QML engine completes a group built in C++, so the test does it. The call goes through
    // QQmlParserStatus because QQuickItem declares componentComplete protected.
    static_cast<QQmlParserStatus &>(group).componentComplete();
    QCOMPARE(group.radioBoxes().size(), 2);
    QZSidBool *bVariable = m_panel->device.getBoolean(QStringLiteral("Panel.ModeB"));
    a->setSidVariable(m_panel->device.getBoolean(QStringLiteral("Panel.ModeA")));
    b->setSidVariable(bVariable);
    // b is deleted while it is still in the group and bound to a variable. The group must drop it,
    // going from 2 boxes to 1, or checking a afterwards would reach a dead object.
    delete b;
    QCOMPARE(group.radioBoxes().size(), 1);
    a->setChecked(true);
    QVERIFY(a->getChecked());
}

QTEST_MAIN(tst_QZBooleanControls)
#include "tst_qzbooleancontrols.moc"
