// The simulated front-panel keys on their own: press state, the keys and
// points they deliver, and nothing delivered before an application exists.
#include "declarativebuttons.h"
#include "hosttestsupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>

namespace {
// Three keys in a row along the top: hw spans x 0 to 50, plain 50 to 100 and sw 100 to 150, each
// 50 high in an item 100 high. The strip below them belongs to no key. The tests look the keys up
// by objectName; plain sets neither key nor text, so it shows the defaults.
const QByteArray KeysQml = R"(
import QtQuick 2.15
import Simulator 1.0
Item {
    width: 200; height: 100
    AHwButton { objectName: "hw"; width: 50; height: 50; key: Qt.Key_F3; keyText: "x" }
    AHwButton { objectName: "plain"; x: 50; width: 50; height: 50 }
    ASwButton { objectName: "sw"; x: 100; width: 50; height: 50; targetX: 40; targetY: 300 }
}
)";

// Records the key events that reach a window's content.
class KeyRecorder : public QObject
{
public:
    // Filled in step with texts, so one index describes the same event in both lists.
    QList<QPair<int, int>> keys; // event type, key
    QList<QString> texts;
    // Returning false lets the event travel on, so recording does not change what the window does
    // with it.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            keys.append({int(event->type()), key->key()});
            texts.append(key->text());
        }
        return false;
    }
};
} // namespace

// One window serves all tests, so a changed key property or simulation item would carry over into
// the next test unless it is put back.
class tst_DeclarativeButtons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void propertiesAndDefaults();
    void pressesWithoutApplication();
    void hardwareKeyDeliversAndRepeats();
    void softKeyPressesPoint();

private:
    // Gives null for an unknown objectName, and centre() uses the result unchecked.
    QQuickItem *item(const char *name) const
    {
        return m_view->rootObject()->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    // Scene coordinates are what QTest's mouse calls take for the window. For plain, the local
    // point (25, 25) becomes (75, 25), because the key starts at x 50.
    QPoint centre(const char *name) const
    {
        QQuickItem *i = item(name);
        return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
    }
    std::unique_ptr<QQuickView> m_view;
};

void tst_DeclarativeButtons::initTestCase()
{
    m_view = std::make_unique<QQuickView>();
    QQmlComponent component(m_view->engine());
    // The URL only gives the inline text a base and a name for error messages; nothing is read
    // from it.
    component.setData(KeysQml, QUrl(QStringLiteral("file:///keys.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    m_view->setContent(QUrl(), &component, component.create());
    m_view->show();
    // Showing a window is asynchronous, and the mouse events of the tests need it on screen first.
    QTRY_VERIFY(m_view->isExposed());
}

void tst_DeclarativeButtons::cleanup()
{
    HostTest::keepGrabOnFailure(m_view.get(), QString::fromLatin1(QTest::currentTestFunction()));
    // Runs after each test, failed ones included, so pressesWithoutApplication starts with no
    // simulation item whatever ran before it. The cast is not checked: the running application
    // must be a SimulatorApplication.
    qobject_cast<SimulatorApplication *>(QCoreApplication::instance())->setSimulationItem(nullptr);
}

void tst_DeclarativeButtons::propertiesAndDefaults()
{
    auto *plain = qobject_cast<DeclarativeAHwButton *>(item("plain"));
    QVERIFY(plain);
    QCOMPARE(plain->key(), Qt::Key_No);
    QCOMPARE(plain->keyText(), QString());
    QSignalSpy keyChanged(plain, &DeclarativeAHwButton::keyChanged);
    // Key_No is already the value, so setting it must not signal a change.
    plain->setKey(Qt::Key_No);
    QCOMPARE(keyChanged.size(), 0);
    // Two equal calls in a row count as one change.
    plain->setKey(Qt::Key_F1);
    plain->setKey(Qt::Key_F1);
    QCOMPARE(keyChanged.size(), 1);
    // The key is shared with hardwareKeyDeliversAndRepeats, which expects plain to deliver Key_No.
    plain->setKey(Qt::Key_No);
    auto *sw = qobject_cast<DeclarativeASwButton *>(item("sw"));
    QVERIFY(sw);
    QCOMPARE(sw->targetX(), 40);
    QCOMPARE(sw->targetY(), 300);
    // The press a soft key sends uses the middle button, so a soft key does not itself react to
    // that kind of press.
    QCOMPARE(sw->acceptedMouseButtons(), Qt::LeftButton);
}

// The press state must follow the mouse even when there is no simulation item to receive the key.
void tst_DeclarativeButtons::pressesWithoutApplication()
{
    KeyRecorder recorder;
    m_view->installEventFilter(&recorder);
    auto *hw = qobject_cast<DeclarativeAHwButton *>(item("hw"));
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre("hw"));
    QVERIFY(hw->press());
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre("hw"));
    QVERIFY(!hw->press());
    QVERIFY(recorder.keys.isEmpty());
    // The right button is not taken.
    QTest::mousePress(m_view.get(), Qt::RightButton, Qt::NoModifier, centre("hw"));
    QVERIFY(!hw->press());
    QTest::mouseRelease(m_view.get(), Qt::RightButton, Qt::NoModifier, centre("hw"));
    // A failed check returns before this line; the filter then goes with the recorder, since Qt
    // drops a destroyed filter object.
    m_view->removeEventFilter(&recorder);
}

void tst_DeclarativeButtons::hardwareKeyDeliversAndRepeats()
{
    auto *app = qobject_cast<SimulatorApplication *>(QCoreApplication::instance());
    // The simulation item lies in the same window the recorder watches, so delivered keys come
    // back to it.
    app->setSimulationItem(m_view->rootObject());
    KeyRecorder recorder;
    m_view->installEventFilter(&recorder);
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre("hw"));
    // Checked without waiting: the first key event must be sent during the mouse press itself.
    QCOMPARE(recorder.keys.size(), 1);
    QCOMPARE(recorder.keys.first(), qMakePair(int(QEvent::KeyPress), int(Qt::Key_F3)));
    QCOMPARE(recorder.texts.first(), QStringLiteral("x"));
    // Held: a repeat every 500 ms, no release in between.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.keys.size() >= 2, 3000);
    // A second KeyPress directly after the first shows that a repeat is not framed by a release.
    QCOMPARE(recorder.keys.at(1), qMakePair(int(QEvent::KeyPress), int(Qt::Key_F3)));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre("hw"));
    QCOMPARE(recorder.keys.last(), qMakePair(int(QEvent::KeyRelease), int(Qt::Key_F3)));
    // However many repeats came while the key was held, only one release follows.
    QCOMPARE(recorder.keys.count(qMakePair(int(QEvent::KeyRelease), int(Qt::Key_F3))), 1);

    recorder.keys.clear();
    // A key without a key code still delivers its press and its release, both carrying Key_No.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre("plain"));
    QCOMPARE(recorder.keys.size(), 2);
    QCOMPARE(recorder.keys.first().second, int(Qt::Key_No));
    m_view->removeEventFilter(&recorder);
}

void tst_DeclarativeButtons::softKeyPressesPoint()
{
    auto *app = qobject_cast<SimulatorApplication *>(QCoreApplication::instance());
    app->setSimulationItem(m_view->rootObject());
    QList<QPair<QPoint, Qt::MouseButton>> presses;
    struct PressRecorder : QObject
    {
        // A local struct cannot use the variables of the function around it, so the list is handed
        // in by pointer before the filter is installed.
        QList<QPair<QPoint, Qt::MouseButton>> *presses;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonPress) {
                auto *mouse = static_cast<QMouseEvent *>(event);
                presses->append({mouse->position().toPoint(), mouse->button()});
            }
            return false;
        }
    } recorder;
    recorder.presses = &presses;
    m_view->installEventFilter(&recorder);
    auto *sw = qobject_cast<DeclarativeASwButton *>(item("sw"));
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre("sw"));
    QVERIFY(sw->press());
    // The real press, then the simulated middle-button press at the target.
    QCOMPARE(presses.size(), 2);
    // The target is passed on as it stands, even though y 300 lies below the 100 high item.
    QCOMPARE(presses.at(1), qMakePair(QPoint(40, 300), Qt::MiddleButton));
    // A release anywhere ends the press.
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 90));
    // The point (5, 90) is below the keys. The release still reaches the soft key because the item
    // that accepted the press holds the mouse until the button goes up.
    QVERIFY(!sw->press());
    m_view->removeEventFilter(&recorder);
}

HOST_TEST_MAIN(tst_DeclarativeButtons)
#include "tst_declarativebuttons.moc"
