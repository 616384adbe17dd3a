#ifndef QZPXDATALINKTCP_H
#define QZPXDATALINKTCP_H

#include "qtzarvelpellex_export.h"
#include "qzpxdatalink.h"

#include <QAbstractSocket>
#include <QString>

class QZPXDataLinkTCPPrivate;

/*
 * The TCP data link of a Pellex connection.
 *
 * Every message travels in a three-byte frame header: a type byte (0 for the
 * connection channel, 1 for the service channel) and the payload length as
 * 16 bits, big-endian. Connecting sends the 7-byte connection message on
 * channel 0 and waits for any channel-0 frame in reply; only then is the link
 * up. The host is looked up in the process-wide IP override table at each
 * connect until an override has been found.
 */
class QTZARVELPELLEX_EXPORT QZPXDataLinkTCP : public QZPXDataLink
{
    Q_OBJECT

public:
    static constexpr quint16 HeaderSize = 3;
    static constexpr quint16 ConnectDataSize = 4;
    static constexpr quint8 ConnectChannelID = 0;
    static constexpr quint8 ServiceChannelID = 1;

    QZPXDataLinkTCP(const QString &host, quint16 port, quint16 receiveBufferSize,
                    quint16 sendBufferSize, int connectionTimeout);
    ~QZPXDataLinkTCP() override;

    // The host in use (after an override).
    QString getHostIP() const;
    quint16 getPort() const;
    int getConnectionTimeout() const;

    DLStatus DLConnect() override;
    void DLDisconnect() override;
    DLStatus DLWrite(QByteArray *payload) override;
    DLStatus DLRead(QByteArray *out) override;
    bool hasRoomForMore() override;
    void prepare() override;

    // The 7-byte connection message for the given buffer sizes.
    static QByteArray connectionMessage(quint16 receiveBufferSize, quint16 sendBufferSize);
    // Dotted text to a number: each part multiplies the running value by 256
    // and adds its decimal value (0 when it is not a number).
    static quint64 ipToInt(const QString &ip);

Q_SIGNALS:
    void connected();
    void tcpDisconnected();
    void tcpErrorOcurred(QZDeviceConnectionError err);
    void tcpErrorCleared(quint16 errCode);
    void hostIpChanged();

public Q_SLOTS:
    void tcpDataCheckAndSignal();
    void onTcpError(QAbstractSocket::SocketError tcpErr);
    void onTcpSocketDisconnected();
    void sendConnectionMessage();

private:
    Q_DECLARE_PRIVATE(QZPXDataLinkTCP)
    Q_DISABLE_COPY(QZPXDataLinkTCP)
};

#endif // QZPXDATALINKTCP_H
