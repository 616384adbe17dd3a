#ifndef QZINDICATOREVENT_H
#define QZINDICATOREVENT_H

#include "qtzarvelqml_export.h"

#include <QEvent>
#include <QString>

// An indicator lamp's new state, sent synchronously to the application object
// so that the receiver with the same key (an application-wide event filter)
// takes it. The event type is registered once, when the plug-in is loaded.
class QTZARVELQML_TEST_EXPORT QZIndicatorEvent : public QEvent
{
public:
    QZIndicatorEvent(int key, bool state, const QString &text);

    static QEvent::Type eventType();

    int key() const { return m_key; }
    bool state() const { return m_state; }
    QString text() const { return m_text; }

private:
    int m_key;
    bool m_state;
    QString m_text;
};

#endif // QZINDICATOREVENT_H
