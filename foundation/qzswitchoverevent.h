#ifndef QZSWITCHOVEREVENT_H
#define QZSWITCHOVEREVENT_H

#include "qtzarvel_export.h"

#include <QEvent>
#include <QString>

/*
 * Tells the application which controls form a redundant pair and which one is
 * now current. Built on the sender's stack and sent synchronously to the
 * application object. The type number is registered once when the library
 * loads; compare with type(), never with a constant.
 */
class QTZARVEL_EXPORT QZSwitchoverEvent : public QEvent
{
public:
    // ipPool: every member's address, each followed by ";".
    QZSwitchoverEvent(const QString &ipPool, const QString &destination);
    QZSwitchoverEvent(const QZSwitchoverEvent &other);
    QZSwitchoverEvent &operator=(const QZSwitchoverEvent &other);
    ~QZSwitchoverEvent() override;

    QZSwitchoverEvent *clone() const override;

    QString getIpPool() const;
    QString getDestination() const;

    static QEvent::Type type();

private:
    QString m_ipPool;
    QString m_destination;

    static QEvent::Type m_type;
};

#endif // QZSWITCHOVEREVENT_H
