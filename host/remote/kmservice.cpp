#include "kmservice.h"

#include "kmlogging.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>


KMServiceRequest::KMServiceRequest(int code)
    : command(code), payload(QByteArray::number(code) + '\0')
{
}

const KMServiceRequest &KMServiceRequest::getConnectionResponse()
{
    static const KMServiceRequest request(KMService::REQ_GetConnectionResponse);
    return request;
}

const KMServiceRequest &KMServiceRequest::terminate()
{
    static const KMServiceRequest request(KMService::REQ_Terminate);
    return request;
}

const KMServiceRequest &KMServiceRequest::getGuiAppDir()
{
    static const KMServiceRequest request(KMService::REQ_GetGuiAppDir);
    return request;
}

const KMServiceRequest &KMServiceRequest::getAppDir()
{
    static const KMServiceRequest request(KMService::REQ_GetAppDir);
    return request;
}

QList<QByteArray> KMServiceResponse::fields(const QByteArray &message)
{
    QByteArray body = message;
    if (body.endsWith('\0'))
        body.chop(1);
    return body.split('\0');
}

namespace {

// Digits only: "12abc" or "-" are not numbers.
bool readNumber(const QByteArray &text, int *value)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (ok)
        *value = number;
    return ok;
}

int neededFields(int command)
{
    switch (command) {
    case KMService::REQ_GetAppDir:
    case KMService::REQ_GetGuiAppDir:
    case KMService::REQ_GetConnectionResponse:
        return 3;
    default:
        return 2;
    }
}

} // namespace

bool KMServiceResponse::isComplete(const QByteArray &message)
{
    if (!message.endsWith('\0'))
        return false;
    const QList<QByteArray> parts = fields(message);
    int command = 0;
    if (!readNumber(parts.value(0), &command))
        return true; // garbage: waiting longer will not mend it
    int error = 0;
    if (parts.size() >= 2 && readNumber(parts.at(1), &error) && error != 0)
        return true; // an error reply carries no arguments
    return parts.size() >= neededFields(command);
}

KMServiceResponse KMServiceResponse::parse(const QByteArray &message, int requestSent)
{
    KMServiceResponse response;
    const QList<QByteArray> parts = fields(message);
    const QString id = QString::fromUtf8(parts.value(0));
    readNumber(parts.value(0), &response.command);
    response.data.insert(QStringLiteral("id"), id);
    response.errorCode = Missing;

    QString problem;
    if (message.isEmpty()) {
        problem = QStringLiteral("empty reply");
    } else if (parts.size() < 2) {
        problem = QStringLiteral("reply without an error code");
    } else {
        response.errorCode = 0;
        if (!readNumber(parts.at(1), &response.errorCode))
            problem = QStringLiteral("unreadable error code");
        // The codes this client gives a missing or malformed reply are its
        // own: a reply carrying one would pass for a time-out, or for garbage
        // with no reason given. It is malformed, and says why.
        else if (response.errorCode == Missing || response.errorCode == Malformed)
            problem = QStringLiteral("error code %1 is not one the service sends").arg(response.errorCode);
    }
    if (problem.isEmpty() && response.errorCode == 0) {
        switch (response.command) {
        case KMService::REQ_GetAppDir:
        case KMService::REQ_GetGuiAppDir: {
            const QString path = parts.size() >= 3 ? QString::fromUtf8(parts.at(2)) : QString();
            if (path.isEmpty()) {
                problem = QStringLiteral("reply without a path");
            } else if (!path.startsWith(QLatin1Char('/'))) {
                problem = QStringLiteral("path is not absolute");
            } else if (std::any_of(path.cbegin(), path.cend(),
                                   [](QChar c) { return c.category() == QChar::Other_Control; })) {
                // A line break or another control character cannot name a
                // folder an FTP command can reach.
                problem = QStringLiteral("path holds a control character");
            } else {
                QString clean = QDir::cleanPath(path);
                // A path that climbs above the root stays at the root.
                while (clean.startsWith(QLatin1String("/..")))
                    clean = QDir::cleanPath(QLatin1Char('/') + clean.mid(3));
                response.data.insert(QStringLiteral("path"), clean);
            }
            break;
        }
        case KMService::REQ_GetConnectionResponse: {
            const QStringList values = parts.size() >= 3
                ? QString::fromUtf8(parts.at(2)).split(QLatin1Char(':'))
                : QStringList();
            if (values.size() < 2) {
                problem = QStringLiteral("connection reply without a name");
            } else {
                static const char *const keys[] = {"command", "name", "ip", "contype", "ethaddr"};
                for (int i = 0; i < 5 && i < values.size(); ++i)
                    response.data.insert(QString::fromLatin1(keys[i]), values.at(i));
            }
            break;
        }
        default:
            break;
        }
    }
    if (!problem.isEmpty()) {
        // Debug trace of what arrived, one line per field.
        qCDebug(lcKm) << "Malformed message: ";
        for (const QByteArray &field : parts)
            qCDebug(lcKm) << field;
        response.errorCode = Malformed;
        // Name the request that was sent: the echoed code of a malformed
        // reply may be anything at all.
        int named = requestSent;
        if (named == KMService::REQ_None && !readNumber(parts.value(0), &named))
            named = KMService::REQ_None;
        response.errorString = named != KMService::REQ_None
            ? QCoreApplication::translate("QObject", "Malformed reply to KM request %1: %2").arg(named).arg(problem)
            : QCoreApplication::translate("QObject", "Malformed KM reply: %1").arg(problem);
    }
    return response;
}

int KMReplyReader::firstReplyLength(const QByteArray &bytes)
{
    // Each NUL closes a field; the shortest whole prefix is the reply. No
    // reply needs more than three fields, so the third NUL ends one at the
    // latest.
    qsizetype end = -1;
    for (int field = 0; field < 3; ++field) {
        end = bytes.indexOf('\0', end + 1);
        if (end < 0)
            break;
        if (KMServiceResponse::isComplete(QByteArray::fromRawData(bytes.constData(), end + 1)))
            return int(end + 1);
    }
    return 0;
}

QList<QByteArray> KMReplyReader::append(const QByteArray &bytes)
{
    m_pending.append(bytes);
    QList<QByteArray> replies;
    qsizetype from = 0;
    for (;;) {
        const QByteArray rest = QByteArray::fromRawData(m_pending.constData() + from, m_pending.size() - from);
        const int length = firstReplyLength(rest);
        if (length == 0)
            break;
        replies.append(QByteArray(rest.constData(), length));
        from += length;
    }
    m_pending.remove(0, from);
    // Far more than any reply the service sends: not a reply still coming.
    if (m_pending.size() > maxPending)
        replies.append(takePending());
    return replies;
}

QByteArray KMReplyReader::takePending()
{
    QByteArray pending;
    pending.swap(m_pending);
    return pending;
}
