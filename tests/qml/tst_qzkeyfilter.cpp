// KeyFilter: F-key signals, the general pressed/released signals, consuming,
// the order of several filters, and one reaction per key press although Qt
// Quick shows an application filter the same press several times.

#include "qmltestview.h"
#include "qzdeclarativekeyfilter.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

// Sends real key clicks to a small QML scene and reads back counters that show which handlers ran
// and whether the key reached the focused item. load() builds the scene around the filters given
// by the test and puts the focus on the target item; value() then reads a counter from the root. A
// key goes to the filters first, from the F-key signal to the general one, and to the focused item
// only if nothing consumed it. Each test loads its own scene, and cleanup() takes it down.
class tst_QZKeyFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void handledFKeyConsumed();
    void handlerReleasesKey();
    void otherKeysGeneral_data();
    void otherKeysGeneral();
    void newestFilterFirst();
    void declaredFilter();
    void oncePerPress();

private:
    bool load(const QByteArray &body);
    // Needs a loaded scene. A name that the root does not declare gives an invalid variant, which
    // reads as 0, so names must match those in load().
    QVariant value(const char *name) const { return m_view->rootObject()->property(name); }

    std::unique_ptr<QmlTestView> m_view;
};

// Runs after each test function and data row. The picture has to be saved before the reset, which
// destroys the view.
void tst_QZKeyFilter::cleanup()
{
    if (m_view)
        m_view->saveGrabIfFailed();
    m_view.reset();
}

// The body becomes a sibling of the target inside root, so its handlers can use the id root. After
// a failure the view is kept, because callers read errors() from it.
bool tst_QZKeyFilter::load(const QByteArray &body)
{
    m_view = std::make_unique<QmlTestView>();
    // The target item has the focus and counts the keys that reach it.
    const bool ok = m_view->loadText("import QtQuick 2.0\nimport Zarvel 1.0\n"
                                     "Item { id: root; width: 100; height: 100\n"
                                     "  property int f3: 0; property int general: 0; property int reached: 0\n"
                                     "  property int released: 0; property string order: \"\"\n"
                                     "  Item { id: target; objectName: \"target\"; focus: true; anchors.fill: parent\n"
                                     "    Keys.onPressed: (event) => { root.reached++; event.accepted = true } }\n"
                                     + body + "\n}\n");
    if (ok)
        m_view->find<QQuickItem>(QStringLiteral("target"))->forceActiveFocus();
    return ok;
}

void tst_QZKeyFilter::handledFKeyConsumed()
{
    QVERIFY2(load("Item { KeyFilter.onF3Pressed: root.f3++; KeyFilter.onPressed: root.general++ }"),
             qPrintable(m_view->errors()));
    QTest::keyClick(m_view->view(), Qt::Key_F3);
    // The F3 handler leaves event.accepted alone, and that counts as consumed: neither the general
    // signal nor the target sees the key.
    QCOMPARE(value("f3").toInt(), 1);
    QCOMPARE(value("general").toInt(), 0);
    QCOMPARE(value("reached").toInt(), 0);
}

void tst_QZKeyFilter::handlerReleasesKey()
{
    QVERIFY2(load("Item { KeyFilter.onF3Pressed: (event) => { root.f3++; event.accepted = false }\n"
                  "       KeyFilter.onPressed: root.general++ }"),
             qPrintable(m_view->errors()));
    QTest::keyClick(m_view->view(), Qt::Key_F3);
    // With accepted set to false the key goes on to the general signal. That handler does not
    // accept it, so the target gets it too and all three counters are 1.
    QCOMPARE(value("f3").toInt(), 1);
    QCOMPARE(value("general").toInt(), 1);
    QCOMPARE(value("reached").toInt(), 1);
}

void tst_QZKeyFilter::otherKeysGeneral_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("consume");
    QTest::newRow("A passed on") << int(Qt::Key_A) << false;
    QTest::newRow("A consumed") << int(Qt::Key_A) << true;
    // The first key code after the F-key range, which must be treated as an ordinary key.
    QTest::newRow("after F35") << int(Qt::Key_F35) + 1 << false;
    // Only F3 has a handler in this scene, so F7 falls back to the general signal.
    QTest::newRow("F key without handler") << int(Qt::Key_F7) << false;
}

void tst_QZKeyFilter::otherKeysGeneral()
{
    QFETCH(int, key);
    QFETCH(bool, consume);
    QVERIFY2(load("Item { KeyFilter.onF3Pressed: root.f3++\n"
                  "       KeyFilter.onPressed: (event) => { root.general++; event.accepted = "
                  + QByteArray(consume ? "true" : "false")
                  + " }\n"
                    "       KeyFilter.onReleased: root.released++ }"),
             qPrintable(m_view->errors()));
    // A click is a press and a release. The release signal comes once even when the press was
    // consumed, while reached counts presses only.
    QTest::keyClick(m_view->view(), Qt::Key(key));
    QCOMPARE(value("f3").toInt(), 0);
    QCOMPARE(value("general").toInt(), 1);
    QCOMPARE(value("released").toInt(), 1);
    QCOMPARE(value("reached").toInt(), consume ? 0 : 1);
}

void tst_QZKeyFilter::newestFilterFirst()
{
    QVERIFY2(load("Item { KeyFilter.onF1Pressed: root.order += \"first\" }\n"
                  "Item { KeyFilter.onF1Pressed: root.order += \"second\" }"),
             qPrintable(m_view->errors()));
    // The handlers append to order, so a key that both filters saw would leave both words in it.
    QTest::keyClick(m_view->view(), Qt::Key_F1);
    // Created later, runs first, and consumes the key.
    QCOMPARE(value("order").toString(), QStringLiteral("second"));
}

void tst_QZKeyFilter::declaredFilter()
{
    // Here KeyFilter is an object of its own and not attached to an item. F35 is the last F key
    // with a signal.
    QVERIFY2(load("KeyFilter { onF35Released: root.released++ }"), qPrintable(m_view->errors()));
    QTest::keyClick(m_view->view(), Qt::Key_F35);
    QCOMPARE(value("released").toInt(), 1);
}

void tst_QZKeyFilter::oncePerPress()
{
    // The focus item is deep inside ancestors that pass the key on, so Qt Quick
    // shows the same press to application filters at the window, the focus item
    // and each ancestor.
    QVERIFY2(load("Item { KeyFilter.onPressed: root.general++ }\n"
                  "Item { anchors.fill: parent; Item { anchors.fill: parent\n"
                  "  Item { id: deep; objectName: \"deep\"; anchors.fill: parent } } }"),
             qPrintable(m_view->errors()));
    // Moves the focus away from the target, whose handler would accept the key and stop it from
    // passing through ancestors.
    m_view->find<QQuickItem>(QStringLiteral("deep"))->forceActiveFocus();
    QTest::keyClick(m_view->view(), Qt::Key_B);
    // The second press of the same key must count again, so the expected 2 rules out both repeated
    // reactions to one press and the loss of a new one.
    QTest::keyClick(m_view->view(), Qt::Key_B);
    QCOMPARE(value("general").toInt(), 2);
}

QTEST_MAIN(tst_QZKeyFilter)
#include "tst_qzkeyfilter.moc"
