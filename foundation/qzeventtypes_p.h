#ifndef QZEVENTTYPES_P_H
#define QZEVENTTYPES_P_H

#include <QEvent>

// Registers the library's custom event types once per process, in a fixed
// order (switchover first, then message), whichever class asks first.
struct QZEventTypeRegistration
{
    QEvent::Type switchover;
    QEvent::Type message;

    static const QZEventTypeRegistration &instance();
};

#endif // QZEVENTTYPES_P_H
