#ifndef CONTROLSTESTSUPPORT_H
#define CONTROLSTESTSUPPORT_H

#include "qmltestview.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// Small helpers shared by the control tests.
namespace ControlsTest {

// Shows the view and makes it the active window, so that key events reach
// the focused item.
inline bool activate(QmlTestView &view)
{
    view.view()->requestActivate();
    return QTest::qWaitForWindowActive(view.view(), 10000);
}

inline QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

inline void click(QmlTestView &view, const QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(view.view(), button, Qt::NoModifier, centreOf(item));
}

inline void press(QmlTestView &view, const QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(view.view(), button, Qt::NoModifier, centreOf(item));
}

inline void release(QmlTestView &view, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(view.view(), button, Qt::NoModifier, at);
}

// A key press or release with the auto-repeat flag, as the window system sends it.
inline void autoRepeatKey(QmlTestView &view, bool press, Qt::Key key)
{
    QTest::simulateEvent(view.view(), press, key, Qt::NoModifier, QString(), true);
}

// Makes another window the active one: the view loses the focus.
struct OtherWindow
{
    QWindow window;
    bool activate()
    {
        window.resize(50, 50);
        window.show();
        window.requestActivate();
        return QTest::qWaitForWindowActive(&window, 10000);
    }
};

} // namespace ControlsTest

#endif // CONTROLSTESTSUPPORT_H
