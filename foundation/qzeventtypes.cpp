/*
 * Registers both types on the first call; as a function-local static, concurrent first callers get
 * the same finished pair.
 */
#include "qzeventtypes_p.h"

const QZEventTypeRegistration &QZEventTypeRegistration::instance()
{
    static const QZEventTypeRegistration types = [] {
        QZEventTypeRegistration t;
        t.switchover = QEvent::Type(QEvent::registerEventType());
        t.message = QEvent::Type(QEvent::registerEventType());
        return t;
    }();
    return types;
}
