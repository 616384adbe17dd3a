#ifndef QZMESSAGEEVENT_H
#define QZMESSAGEEVENT_H

#include "qtzarvel_export.h"

#include <QEvent>
#include <QString>

/*
 * One line of text for the application's message list (for example a lost or
 * restored link). Built on the sender's stack and sent synchronously to the
 * application object. The type number is registered once when the library
 * loads; compare with type(), never with a constant.
 */
class QTZARVEL_EXPORT QZMessageEvent : public QEvent
{
public:
    explicit QZMessageEvent(const QString &message);
    QZMessageEvent(const QZMessageEvent &other);
    QZMessageEvent &operator=(const QZMessageEvent &other);
    ~QZMessageEvent() override;

    QZMessageEvent *clone() const override;

    QString getMessage() const;

    static QEvent::Type type();

private:
    QString m_message;

    static QEvent::Type m_type;
};

#endif // QZMESSAGEEVENT_H
