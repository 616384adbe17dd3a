#ifndef QZPXDATALINK_H
#define QZPXDATALINK_H

#include "qtzarvelpellex_export.h"
#include "qzdeviceconnectionerror.h"

#include <QObject>

#include <memory>

class QByteArray;
class QDataStream;
class QZPXDataLinkPrivate;

/*
 * The abstract data link of a protocol connection: opens the transport,
 * performs the link-level handshake, writes one request frame at a time and
 * hands back each reply frame's payload. Transport failures are reported as
 * QZDeviceConnectionError values through the signals.
 */
class QTZARVELPELLEX_EXPORT QZPXDataLink : public QObject
{
    Q_OBJECT

public:
    // Results of the link operations.
    enum DLStatus {
        Written = 0,     // DLWrite: the frame was handed to the socket
        FrameRead = 1,   // DLRead: a whole frame was read into the buffer
        Connecting = 2,  // DLConnect: connection and handshake under way
        Failed = 3,      // any: socket not open for the direction, too few bytes,
                         // a frame that cannot be built or a failed socket write
        Busy = 4,        // DLWrite: a message is still outstanding
        NotAvailable = 5 // DLWrite: link not up; DLConnect: host refused
    };
    Q_ENUM(DLStatus)

    // The state of the link itself.
    enum LinkState {
        LinkDown = 0,       // nothing sent
        HandshakeSent = 1,  // connection message sent, its reply awaited
        LinkUp = 2          // frames may flow
    };
    Q_ENUM(LinkState)

    // Frames that may be outstanding at once.
    static constexpr int RequestCountLimit = 1;

    explicit QZPXDataLink(QObject *parent = nullptr);
    ~QZPXDataLink() override;

    virtual DLStatus DLConnect() = 0;
    virtual void DLDisconnect() = 0;
    virtual DLStatus DLWrite(QByteArray *payload) = 0;
    virtual DLStatus DLRead(QByteArray *out) = 0;
    virtual bool hasRoomForMore();
    virtual void prepare() = 0;

    // Withdraws one outstanding message (a request timed out); never below 0.
    void cancelMessage();
    int getPendingMessages() const;

Q_SIGNALS:
    // A whole reply frame can be read with DLRead.
    void DLResponseReady();
    void errorOcurred(QZDeviceConnectionError err);
    void errorCleared(quint16 errCode);

protected:
    // For subclasses that keep state of their own behind a private class
    // derived from the link's.
    QZPXDataLink(QZPXDataLinkPrivate &dd, QObject *parent);

    // What a link implementation keeps up to date.
    void setPendingMessages(int count);
    LinkState getLinkState() const;
    void setLinkState(LinkState state);
    // The stream through which frames are written (not owned by the base).
    QDataStream *getStream() const;
    void setStream(QDataStream *stream);

    std::unique_ptr<QZPXDataLinkPrivate> const d_ptr;

private:
    Q_DECLARE_PRIVATE(QZPXDataLink)
    Q_DISABLE_COPY(QZPXDataLink)
};

#endif // QZPXDATALINK_H
