#ifndef QZPAGEMOUSE_P_H
#define QZPAGEMOUSE_P_H

#include <QEvent>

// Takes a mouse event (press, release, double-click, move) for a page or a
// page stack, so that no click reaches the items beneath it. Returns whether
// it took the event.
inline bool takeMouseEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        event->accept();
        return true;
    default:
        return false;
    }
}

#endif // QZPAGEMOUSE_P_H
