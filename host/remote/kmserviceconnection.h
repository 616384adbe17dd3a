#pragma once

#include "kmservice.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QTcpSocket;

// The request queue of one control's KM service: opens the TCP connection
// when there is something to send, sends one request at a time, collects each
// reply until it is whole and hands it out with the request it answers.
// Replies that come in pieces are joined; several in one read are taken one
// by one, so a late reply to an earlier request does not hide the one awaited.
class KMServiceConnection : public QObject
{
    Q_OBJECT
public:
    enum State { NotConnected = 0, Connecting = 1, Connected = 2 };

    KMServiceConnection(const QString &ip, QObject *parent = nullptr);
    ~KMServiceConnection() override;

    void sendRequest(const KMServiceRequest &request);

    QString ip() const { return m_ip; }
    int state() const { return m_state; }
    quint16 port() const { return m_port; }
    // The service listens on 667; tests reach simulated services elsewhere.
    void setPort(quint16 port) { m_port = port; }
    int replyTimeout() const { return m_replyTimeout; }
    void setReplyTimeout(int ms) { m_replyTimeout = ms; }
    int pendingRequests() const { return int(m_queue.size()) + (m_current.command ? 1 : 0); }

Q_SIGNALS:
    void responseReady(KMServiceConnection *sender, const KMServiceRequest &request,
                       const KMServiceResponse &response);
    void error(KMServiceConnection *sender);
    void newRequest(const KMServiceRequest &request);
    void sendFromQueue();

private Q_SLOTS:
    void onReadData();
    void onError();
    void onConnected();
    void onNewRequest(const KMServiceRequest &request);
    void onSendFromQueue();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void finishRequest();
    void deliver(const QByteArray &message);
    void stopTimer(int &id);

    QPointer<QTcpSocket> m_socket;
    QString m_ip;
    quint16 m_port = 667;
    int m_state = NotConnected;
    QList<KMServiceRequest> m_queue;
    KMServiceRequest m_current;
    KMReplyReader m_reader;
    int m_timeoutTimerId = 0;
    int m_settleTimerId = 0;
    int m_replyTimeout = 5000;
};
