#ifndef QZUSERACTIVITY_P_H
#define QZUSERACTIVITY_P_H

#include <QEvent>

// Whether an event is user input that keeps the panel awake: presses, releases,
// moves, keys and wheel turns (double-clicks do not count). The graphics-scene
// numbers are listed for input forwarded from widget scenes.
inline bool isUserActivity(QEvent::Type type)
{
    switch (int(type)) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::GraphicsSceneMouseMove:
    case QEvent::GraphicsSceneMousePress:
    case QEvent::GraphicsSceneMouseRelease:
    case QEvent::GraphicsSceneWheel:
        return true;
    default:
        return false;
    }
}

#endif // QZUSERACTIVITY_P_H
