#ifndef QZPELLEXDOWNLOAD_P_H
#define QZPELLEXDOWNLOAD_P_H

#include <QByteArray>
#include <QObject>
#include <QPointer>

namespace QZPellexInternal {

/*
 * The state of one interface-definition download.
 *
 * The bytes are collected in a buffer of the download's own, which the
 * requests append to; the requester's buffer is touched twice only: emptied
 * at the start and given the bytes once at the end, and the second time only
 * if the object that owns it still exists.
 */
class InterfaceDefinitionDownload
{
public:
    // The only data type of the "__SID" value the connection accepts.
    static constexpr qint32 DefinitionDataType = 1;

    // Starts over for the given buffer, owned by requester (null: the caller
    // keeps the buffer alive without a guard).
    void start(QByteArray *target, QObject *requester);
    // Ends the download without handing anything over.
    void stop();
    // Ends the download and copies the bytes to the requester's buffer.
    void deliver();

    bool isInProgress() const { return m_inProgress; }
    QByteArray *buffer() { return &m_buffer; }
    qint64 received() const { return m_buffer.size(); }

    quint32 handle = 0;
    qint64 size = 0;

private:
    bool targetAlive() const;

    QByteArray m_buffer;
    QByteArray *m_target = nullptr;
    QPointer<QObject> m_requester;
    bool m_guarded = false;
    bool m_inProgress = false;
};

} // namespace QZPellexInternal

#endif // QZPELLEXDOWNLOAD_P_H
