#ifndef READEVENTS_H
#define READEVENTS_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

#include <QPointer>

#include "qzsidevent.h"

namespace QZPellexInternal {

/*
 * Reads a control event list: list handle, a 16-bit 0 and the number of
 * events the definition lists; the event object decodes the reply.
 */
class QTZARVELPELLEX_TESTS_EXPORT ReadEvents : public Request
{
    Q_OBJECT

public:
    ReadEvents(QZSidEvent *event, int timeout);
    quint8 getIdentifier() const override { return ReadArrayId; }
    QZSidEvent *getEvent() const { return m_event; }

protected Q_SLOTS:
    void handleTimeout() override;

protected:
    bool interpretResultCode() override;
    void ReadReplyArguments(QDataStream &stream) override;
    void WriteRequestArguments(QDataStream &stream) override;

private:
    QPointer<QZSidEvent> m_event;
    qint16 m_reserved = 0;
    // The event object refused the last reply's list.
    bool m_listRejected = false;
};

} // namespace QZPellexInternal

#endif // READEVENTS_H
