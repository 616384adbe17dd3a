#ifndef QZPXDATALINKTCP_P_H
#define QZPXDATALINKTCP_P_H

#include "qzpxdatalink_p.h"
#include "qzpxdatalinktcp.h"
#include "qzpxframebuffer.h"

#include <QDataStream>
#include <QTcpSocket>
#include <QTimer>

class QZPXDataLinkTCPPrivate : public QZPXDataLinkPrivate
{
    Q_DECLARE_PUBLIC(QZPXDataLinkTCP)

public:
    QZPXDataLinkTCPPrivate(QZPXDataLinkTCP *q, const QString &host, quint16 port, quint16 receiveBufferSize,
                           quint16 sendBufferSize, int connectionTimeout);

    void checkConnectReply();
    void disconnectSocketSignals();
    // Writes one whole frame; false when the socket refused it.
    bool writeFrame(const QByteArray &frame);
    // Drops the input received before a request is written.
    void dropStaleInput();
    void skipStaleFrames();
    void onConnectionTimeout();
    void watchConnectionTimer(bool watch);

    QZPXDataLinkTCP *q_ptr;
    QString m_hostIP;
    quint16 m_port;
    // Payload length of the whole frame at the head of the input; 0 while
    // no whole frame is there.
    quint16 m_frameLength = 0;
    quint16 m_receiveBufferSize;
    quint16 m_sendBufferSize;
    int m_connectionTimeout;
    QTimer m_connectionTimer;
    QMetaObject::Connection m_connectionTimerWatch;
    QTcpSocket m_socket;
    bool m_hostOverridden = false;
    // The head frame was announced and not yet read.
    bool m_announced = false;
    // Frames at the head of the input that arrived (at least in part) before
    // the last request was written: never that request's reply.
    int m_staleFrames = 0;
    QZPellexInternal::QZPXFrameBuffer m_input;
    QDataStream m_frameStream;
};

#endif // QZPXDATALINKTCP_P_H
