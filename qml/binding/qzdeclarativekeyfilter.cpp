/*
 * Lets QML handlers see key presses and releases before the objects they are meant for. Each
 * attached object filters the events of the whole application; eventFilter() picks out key events,
 * drops the second sight of one already seen at a window, and passes the rest to filterKey(). That
 * method offers a copy of the event first to the signal of its F-key, if connected, and then to
 * the general pressed or released signal. Whether the copy ends up accepted decides if the real
 * event is stopped.
 */
#include "qzdeclarativekeyfilter.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QWindow>

namespace {

using KeySignal = void (QZDeclarativeKeyFilterAttached::*)(QZDeclarativeKeyEvent *);

// The F-key signals in key order: index N - 1 for F<N>.
const KeySignal pressedSignals[35] = {
    &QZDeclarativeKeyFilterAttached::f1Pressed,
    &QZDeclarativeKeyFilterAttached::f2Pressed,
    &QZDeclarativeKeyFilterAttached::f3Pressed,
    &QZDeclarativeKeyFilterAttached::f4Pressed,
    &QZDeclarativeKeyFilterAttached::f5Pressed,
    &QZDeclarativeKeyFilterAttached::f6Pressed,
    &QZDeclarativeKeyFilterAttached::f7Pressed,
    &QZDeclarativeKeyFilterAttached::f8Pressed,
    &QZDeclarativeKeyFilterAttached::f9Pressed,
    &QZDeclarativeKeyFilterAttached::f10Pressed,
    &QZDeclarativeKeyFilterAttached::f11Pressed,
    &QZDeclarativeKeyFilterAttached::f12Pressed,
    &QZDeclarativeKeyFilterAttached::f13Pressed,
    &QZDeclarativeKeyFilterAttached::f14Pressed,
    &QZDeclarativeKeyFilterAttached::f15Pressed,
    &QZDeclarativeKeyFilterAttached::f16Pressed,
    &QZDeclarativeKeyFilterAttached::f17Pressed,
    &QZDeclarativeKeyFilterAttached::f18Pressed,
    &QZDeclarativeKeyFilterAttached::f19Pressed,
    &QZDeclarativeKeyFilterAttached::f20Pressed,
    &QZDeclarativeKeyFilterAttached::f21Pressed,
    &QZDeclarativeKeyFilterAttached::f22Pressed,
    &QZDeclarativeKeyFilterAttached::f23Pressed,
    &QZDeclarativeKeyFilterAttached::f24Pressed,
    &QZDeclarativeKeyFilterAttached::f25Pressed,
    &QZDeclarativeKeyFilterAttached::f26Pressed,
    &QZDeclarativeKeyFilterAttached::f27Pressed,
    &QZDeclarativeKeyFilterAttached::f28Pressed,
    &QZDeclarativeKeyFilterAttached::f29Pressed,
    &QZDeclarativeKeyFilterAttached::f30Pressed,
    &QZDeclarativeKeyFilterAttached::f31Pressed,
    &QZDeclarativeKeyFilterAttached::f32Pressed,
    &QZDeclarativeKeyFilterAttached::f33Pressed,
    &QZDeclarativeKeyFilterAttached::f34Pressed,
    &QZDeclarativeKeyFilterAttached::f35Pressed
};
// Has to keep the order and length of pressedSignals, because filterKey() uses the same index for
// both tables.
const KeySignal releasedSignals[35] = {
    &QZDeclarativeKeyFilterAttached::f1Released,
    &QZDeclarativeKeyFilterAttached::f2Released,
    &QZDeclarativeKeyFilterAttached::f3Released,
    &QZDeclarativeKeyFilterAttached::f4Released,
    &QZDeclarativeKeyFilterAttached::f5Released,
    &QZDeclarativeKeyFilterAttached::f6Released,
    &QZDeclarativeKeyFilterAttached::f7Released,
    &QZDeclarativeKeyFilterAttached::f8Released,
    &QZDeclarativeKeyFilterAttached::f9Released,
    &QZDeclarativeKeyFilterAttached::f10Released,
    &QZDeclarativeKeyFilterAttached::f11Released,
    &QZDeclarativeKeyFilterAttached::f12Released,
    &QZDeclarativeKeyFilterAttached::f13Released,
    &QZDeclarativeKeyFilterAttached::f14Released,
    &QZDeclarativeKeyFilterAttached::f15Released,
    &QZDeclarativeKeyFilterAttached::f16Released,
    &QZDeclarativeKeyFilterAttached::f17Released,
    &QZDeclarativeKeyFilterAttached::f18Released,
    &QZDeclarativeKeyFilterAttached::f19Released,
    &QZDeclarativeKeyFilterAttached::f20Released,
    &QZDeclarativeKeyFilterAttached::f21Released,
    &QZDeclarativeKeyFilterAttached::f22Released,
    &QZDeclarativeKeyFilterAttached::f23Released,
    &QZDeclarativeKeyFilterAttached::f24Released,
    &QZDeclarativeKeyFilterAttached::f25Released,
    &QZDeclarativeKeyFilterAttached::f26Released,
    &QZDeclarativeKeyFilterAttached::f27Released,
    &QZDeclarativeKeyFilterAttached::f28Released,
    &QZDeclarativeKeyFilterAttached::f29Released,
    &QZDeclarativeKeyFilterAttached::f30Released,
    &QZDeclarativeKeyFilterAttached::f31Released,
    &QZDeclarativeKeyFilterAttached::f32Released,
    &QZDeclarativeKeyFilterAttached::f33Released,
    &QZDeclarativeKeyFilterAttached::f34Released,
    &QZDeclarativeKeyFilterAttached::f35Released
};

} // namespace

QZDeclarativeKeyEvent::QZDeclarativeKeyEvent(const QKeyEvent &event, QObject *parent)
    : QObject(parent)
    , m_event(event.type(), event.key(), event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
              event.nativeModifiers(), event.text(), event.isAutoRepeat(), quint16(event.count()))
{
    // A new QKeyEvent starts out accepted. Clearing the flag means that a handler must accept the
    // event explicitly, otherwise every key would be swallowed by the mere presence of the filter.
    m_event.setAccepted(false);
}

QZDeclarativeKeyEvent::~QZDeclarativeKeyEvent() = default;

QZDeclarativeKeyFilterAttached::QZDeclarativeKeyFilterAttached(QObject *parent)
    : QObject(parent)
{
    // A filter on the application object sees events for all receivers in its thread. With several
    // attached objects, Qt asks the one installed last first, and one that returns true keeps the
    // event from the others.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QZDeclarativeKeyFilterAttached::~QZDeclarativeKeyFilterAttached()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QZDeclarativeKeyFilterAttached *QZDeclarativeKeyFilterAttached::qmlAttachedProperties(QObject *object)
{
    // The object it is attached to becomes the parent and so deletes the filter along with itself.
    return new QZDeclarativeKeyFilterAttached(object);
}

// Qt hands a key event to the window first and may then pass the same event on to an object inside
// it, which brings it through the application filter again. A window delivery is remembered and
// filtered; a later delivery to another object counts as a repeat if it matches. The address alone
// would not do, since a later event can occupy the same memory, so type, key and timestamp are
// compared too.
bool QZDeclarativeKeyFilterAttached::isRepeatOfWindowDelivery(QObject *watched, QKeyEvent *event)
{
    if (watched && watched->isWindowType()) {
        m_windowEvent = event;
        m_windowEventType = event->type();
        m_windowEventKey = event->key();
        m_windowEventTimestamp = event->timestamp();
        return false;
    }
    return event == m_windowEvent && event->type() == m_windowEventType && event->key() == m_windowEventKey
           && event->timestamp() == m_windowEventTimestamp;
}

bool QZDeclarativeKeyFilterAttached::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning false lets the repeat travel on to its receiver without emitting the signals a
        // second time.
        if (isRepeatOfWindowDelivery(watched, key))
            return false;
        return filterKey(key, event->type() == QEvent::KeyPress);
    }
    return QObject::eventFilter(watched, event);
}

bool QZDeclarativeKeyFilterAttached::filterKey(QKeyEvent *event, bool press)
{
    // Lives only for this call, so a handler must not keep the pointer it is given.
    QZDeclarativeKeyEvent keyEvent(*event);
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        // Qt numbers the F-keys without gaps, so F1 gives index 0 and F35 gives 34.
        const KeySignal signal = (press ? pressedSignals : releasedSignals)[key - Qt::Key_F1];
        if (isSignalConnected(QMetaMethod::fromSignal(signal))) {
            // An F-key with a connected handler counts as used unless the handler clears the flag.
            // Without the connection check above, F-keys that nobody handles would be stopped as
            // well.
            keyEvent.setAccepted(true);
            Q_EMIT(this->*signal)(&keyEvent);
        }
    }
    // Reached by other keys, by F-keys without a handler and by those whose handler declined.
    if (!keyEvent.isAccepted()) {
        if (press)
            Q_EMIT pressed(&keyEvent);
        else
            Q_EMIT released(&keyEvent);
    }
    return keyEvent.isAccepted();
}
