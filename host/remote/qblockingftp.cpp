#include "qblockingftp.h"

#include "ftplogging.h"
#include "messagelog.h"

#include <qzipaddress.h>

#include <QAtomicInt>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QHostAddress>
#include <QIODevice>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>


namespace {

QAtomicInt s_defaultPort = 21;
QAtomicInteger<qint64> s_connects;
QAtomicInteger<qint64> s_gets;
QAtomicInteger<qint64> s_puts;
QAtomicInteger<qint64> s_lists;
QAtomicInteger<qint64> s_stats;
QAtomicInteger<qint64> s_fullWaits;
QAtomicInteger<qint64> s_mainThreadOperations;
QAtomicInt s_defaultTimeout = 20000;

// The longest a wait sleeps before it looks at the clock and the thread's
// events again.
constexpr int kWaitStepMs = 10;

void globalCurlInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Errors after which the control connection is gone; other errors are replies
// of a working server to one command.
bool isConnectionLost(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_LOGIN_DENIED:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return true;
    default:
        return false;
    }
}

struct CurlSlist
{
    curl_slist *list = nullptr;
    ~CurlSlist() { curl_slist_free_all(list); }
    void append(const QString &text) { list = curl_slist_append(list, text.toUtf8().constData()); }
};

} // namespace

struct QBlockingFtp::CurlHandles
{
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    ~CurlHandles()
    {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
    }
};

// One operation: what to send and where its data goes.
struct QBlockingFtp::Request
{
    QString url;
    QStringList quote;        // raw commands, sent before the transfer
    QString customRequest;    // replaces the listing command
    bool noBody = false;
    QIODevice *download = nullptr;
    qint64 expectedSize = -1; // download: the listed size, -1 when unknown
    qint64 received = 0;      // download: bytes written to the device
    qint64 maxBytes = -1;     // download: the most it may write, -1 for no limit
    bool overLimit = false;   // download: stopped at maxBytes
    QIODevice *upload = nullptr;
    QByteArray *listing = nullptr;
    QStringList replies;      // final reply lines seen during the operation
    QString subject;          // the file or folder the operation concerns, for its error text
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QBlockingFtp *owner = nullptr;
};

struct QBlockingFtpCallbacks
{
    static size_t write(char *data, size_t size, size_t count, void *user)
    {
        auto *request = static_cast<QBlockingFtp::Request *>(user);
        const size_t bytes = size * count;
        request->owner->noteActivity();
        if (request->listing) {
            // A listing larger than this is not a control's folder.
            if (request->listing->size() + qint64(bytes) > 64 * 1024 * 1024)
                return 0;
            request->listing->append(data, int(bytes));
            return bytes;
        }
        if (request->download) {
            if (request->maxBytes >= 0 && request->received + qint64(bytes) > request->maxBytes) {
                // Stopping here makes libcurl end the transfer; the caller
                // reports why.
                request->overLimit = true;
                request->owner->m_ignoreErrors = true;
                return 0;
            }
            const qint64 written = request->download->write(data, qint64(bytes));
            if (written > 0)
                request->received += written;
            return written == qint64(bytes) ? bytes : 0;
        }
        return bytes;
    }

    static size_t read(char *buffer, size_t size, size_t count, void *user)
    {
        auto *request = static_cast<QBlockingFtp::Request *>(user);
        request->owner->noteActivity();
        if (!request->upload)
            return 0;
        const qint64 got = request->upload->read(buffer, qint64(size * count));
        return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
    }

    static size_t header(char *data, size_t size, size_t count, void *user)
    {
        auto *request = static_cast<QBlockingFtp::Request *>(user);
        const size_t bytes = size * count;
        request->owner->noteActivity();
        QByteArray line(data, int(bytes));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // A final reply line: three digits and a space.
        if (line.size() >= 4 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1]))
            && std::isdigit(uchar(line[2])) && line[3] == ' ') {
            request->replies.append(QString::fromUtf8(line));
        }
        return bytes;
    }

    static int progress(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                        curl_off_t ulnow)
    {
        auto *request = static_cast<QBlockingFtp::Request *>(user);
        const qint64 done = request->upload ? ulnow : dlnow;
        qint64 total = request->upload ? ultotal : dltotal;
        if (total <= 0 && request->download && request->expectedSize >= 0)
            total = request->expectedSize;
        if (done != request->owner->m_lastDone && (request->download || request->upload)) {
            request->owner->m_lastDone = done;
            request->owner->onDataTransferProgress(done, total);
        }
        return 0;
    }
};

QBlockingFtp::QBlockingFtp(const QString &host, const QString &user, const QString &password,
                           int keepAliveInterval, bool quiet, QObject *parent)
    : QObject(parent), m_host(host), m_user(user), m_password(password),
      m_timeout(s_defaultTimeout.loadRelaxed()), m_keepAliveInterval(keepAliveInterval),
      m_port(quint16(s_defaultPort.loadRelaxed())), m_quiet(quiet)
{
    globalCurlInit();
}

struct QBlockingFtp::KeepAliveTask
{
    QMutex mutex;
    QBlockingFtp *client = nullptr; // under mutex; null once the client goes
    std::atomic<bool> pending{false};
};

QBlockingFtp::~QBlockingFtp()
{
    // A keep-alive under way on a pool thread ends within one wait step on
    // the stop; one not yet started finds no client.
    if (m_keepAliveTask) {
        requestStop();
        QMutexLocker lock(&m_keepAliveTask->mutex);
        m_keepAliveTask->client = nullptr;
    }
    // Closing the handles closes the control connection without a QUIT round
    // trip, so a vanished server cannot hold up the destruction.
    m_curl.reset();
}

QBlockingFtp::Counts QBlockingFtp::operationCounts()
{
    Counts counts;
    counts.connects = s_connects.loadRelaxed();
    counts.gets = s_gets.loadRelaxed();
    counts.puts = s_puts.loadRelaxed();
    counts.lists = s_lists.loadRelaxed();
    counts.stats = s_stats.loadRelaxed();
    counts.fullWaits = s_fullWaits.loadRelaxed();
    counts.mainThreadOperations = s_mainThreadOperations.loadRelaxed();
    return counts;
}

void QBlockingFtp::setDefaultPort(quint16 port) { s_defaultPort.storeRelaxed(port); }
void QBlockingFtp::setDefaultTimeout(int ms) { s_defaultTimeout.storeRelaxed(ms); }
int QBlockingFtp::defaultTimeout() { return s_defaultTimeout.loadRelaxed(); }

bool QBlockingFtp::isSafeRemotePath(const QString &path)
{
    if (path.isEmpty())
        return false;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QString QBlockingFtp::progressText(qint64 done, qint64 total, float *value)
{
    const qint64 basis = total > 0 ? total : done;
    double divisor = 1;
    QString unit = QStringLiteral("B");
    int decimals = 0;
    if (basis > 1048576) {
        divisor = 1048576;
        unit = QStringLiteral("MB");
        decimals = 2;
    } else if (basis > 1024) {
        divisor = 1024;
        unit = QStringLiteral("KB");
        decimals = 2;
    }
    const QString doneText = QString::number(double(done) / divisor, 'f', decimals);
    if (total > 0) {
        const double scaledTotal = double(total) / divisor;
        if (value)
            *value = scaledTotal == 0 ? float(MessageLog::Busy) : float(double(done) / double(total));
        return tr("Transferred %1 of %2 %3")
            .arg(doneText, QString::number(scaledTotal, 'f', decimals), unit);
    }
    if (value)
        *value = float(MessageLog::Busy);
    return tr("Transferred %1 %2").arg(doneText, unit);
}

QString QBlockingFtp::serverUrl() const
{
    return QStringLiteral("ftp://%1:%2/").arg(QZIpAddress::dialForm(m_host)).arg(m_port);
}

QBlockingFtp::Request QBlockingFtp::commandRequest(const QStringList &commands) const
{
    Request request;
    request.url = serverUrl();
    request.noBody = true;
    request.quote = commands;
    return request;
}

void QBlockingFtp::removeQuietly(const QString &path)
{
    m_ignoreErrors = true;
    Request remove = commandRequest({QStringLiteral("*DELE ") + path});
    remove.subject = path;
    perform(remove);
}

QString QBlockingFtp::urlFor(const QString &path) const
{
    // "%2F" makes the path absolute on the server; libcurl sends it whole
    // (no per-folder CWD), so the server's working folder never matters.
    QString clean = QDir::cleanPath(path);
    while (clean.startsWith(QLatin1Char('/')))
        clean.remove(0, 1);
    const QByteArray encoded = QUrl::toPercentEncoding(clean, "/");
    return serverUrl() + QStringLiteral("%2F") + QString::fromLatin1(encoded);
}

void QBlockingFtp::logError(const QString &text)
{
    if (!m_quiet && !m_ignoreErrors)
        MessageLog::logGlobalMessage(text, MessageLog::Information);
}

QString QBlockingFtp::causeOf(int code, const QString &detail)
{
    // libcurl's own texts ("response reading failed (errno: 115)", "server
    // did not report OK, got 426") say little to a person; the usual causes
    // are said in words, anything else keeps libcurl's text.
    switch (CURLcode(code)) {
    case CURLE_LOGIN_DENIED:
        return tr("The control refused the user or password");
    case CURLE_COULDNT_RESOLVE_HOST:
        return tr("the control's address cannot be resolved");
    case CURLE_COULDNT_CONNECT:
        return tr("the control's FTP server cannot be reached");
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return tr("the connection to the control broke");
    case CURLE_PARTIAL_FILE:
        return tr("the transfer ended before the whole file had come");
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED:
        return tr("the control has no such file, or refuses to give it");
    case CURLE_UPLOAD_FAILED:
        return tr("the control refused to store the file");
    case CURLE_QUOTE_ERROR:
        return tr("the control refused the command");
    case CURLE_WRITE_ERROR:
        return tr("the file could not be written on this computer");
    case CURLE_WEIRD_SERVER_REPLY:
        return tr("the control's FTP server answered what it should not");
    default:
        return detail;
    }
}

void QBlockingFtp::setError(const QString &subject, const QString &cause)
{
    m_errorSubject = subject;
    m_errorString = subject.isEmpty() ? cause : tr("%1: %2").arg(subject, cause);
}

QString QBlockingFtp::describedError() const
{
    return m_errorString.isEmpty() ? QString() : tr("Control %1: %2").arg(m_host, m_errorString);
}

void QBlockingFtp::requestStop()
{
    m_stopRequested.store(true);
}

bool QBlockingFtp::beginCommand(bool quietly)
{
    if (stopped())
        return false;
    // Operations exclude each other at once (one client, one operation); only
    // a keep-alive, which the client started on its own, is waited for.
    if (!m_commandLock.tryLock()) {
        if (quietly || !m_keepAliveHoldsLock.load() || !m_commandLock.tryLock(m_timeout))
            return false;
        if (stopped()) {
            m_commandLock.unlock();
            return false;
        }
    }
    m_keepAliveHoldsLock = quietly;
    m_quietBeforeCommand = m_quiet;
    m_quiet = m_quiet || quietly;
    if (!m_quiet) {
        MessageLog::beginLogGlobalProgress(this, false);
        MessageLog::logGlobalProgress(MessageLog::Busy, QString(), this);
    }
    return true;
}

void QBlockingFtp::endCommand()
{
    m_status = Idle;
    m_ignoreErrors = false;
    if (!m_quiet) {
        MessageLog::logGlobalProgress(MessageLog::Done, QString(), this);
        MessageLog::endLogGlobalProgress(this);
    }
    m_quiet = m_quietBeforeCommand;
    m_keepAliveHoldsLock = false;
    m_commandLock.unlock();
}

void QBlockingFtp::resetConnection()
{
    m_curl.reset();
}

void QBlockingFtp::setLoggedIn(bool loggedIn)
{
    onStateChanged(loggedIn ? 4 : 0);
}

void QBlockingFtp::onStateChanged(int state)
{
    const bool loggedIn = state == 4;
    if (m_loggedIn == loggedIn)
        return;
    m_loggedIn = loggedIn;
    if (!loggedIn)
        resetConnection();
    // The timer is this object's and runs on its thread: a login on another
    // thread (a connection's worker) has it started there once control
    // returns to that thread's events.
    if (QThread::currentThread() == thread())
        updateKeepAliveTimer();
    else
        QMetaObject::invokeMethod(this, &QBlockingFtp::updateKeepAliveTimer, Qt::QueuedConnection);
    Q_EMIT connectionStateChanged(loggedIn);
}

void QBlockingFtp::updateKeepAliveTimer()
{
    if (!m_loggedIn || m_keepAliveInterval <= 0) {
        if (m_keepAliveTimer)
            m_keepAliveTimer->stop();
        return;
    }
    if (!m_keepAliveTimer) {
        m_keepAliveTimer = new QTimer(this);
        connect(m_keepAliveTimer, &QTimer::timeout, this, &QBlockingFtp::onKeepAliveTimer);
    }
    if (!m_keepAliveTimer->isActive())
        m_keepAliveTimer->start(m_keepAliveInterval);
}

void QBlockingFtp::onKeepAliveTimer()
{
    // The NOOP waits on the control, which may not answer: it runs on a pool
    // thread, so that the client's own (the window's) thread never waits for
    // it. The command lock keeps it apart from this thread's operations.
    if (!m_keepAliveTask) {
        m_keepAliveTask = std::make_shared<KeepAliveTask>();
        m_keepAliveTask->client = this;
    }
    if (m_keepAliveTask->pending.exchange(true))
        return;
    QThreadPool::globalInstance()->start([task = m_keepAliveTask] {
        {
            QMutexLocker lock(&task->mutex);
            if (task->client)
                task->client->sendKeepAlive(true);
        }
        task->pending = false;
    });
}

void QBlockingFtp::onDataTransferProgress(qint64 done, qint64 total)
{
    m_lastActivity.restart();
    if (m_quiet)
        return;
    // The shown progress follows at most every 50 ms (and at the end of a
    // transfer of known size): a person cannot read faster.
    const bool finished = total > 0 && done >= total;
    if (m_progressShown.isValid() && m_progressShown.elapsed() < 50 && !finished)
        return;
    m_progressShown.start();
    float value = 0;
    const QString text = progressText(done, total, &value);
    MessageLog::logGlobalProgress(value, text, this);
}

bool QBlockingFtp::perform(Request &request)
{
    if (!m_curl) {
        m_curl = std::make_unique<CurlHandles>();
        m_curl->multi = curl_multi_init();
        m_curl->easy = curl_easy_init();
    }
    if (!m_curl->multi || !m_curl->easy || stopped()) {
        m_status = stopped() ? Aborted : Failed;
        return false;
    }
    CURL *easy = m_curl->easy;
    // Reset keeps the cached control connection.
    curl_easy_reset(easy);
    request.owner = this;
    const QByteArray url = request.url.toUtf8();
    const QByteArray user = (m_user.isEmpty() ? QStringLiteral("anonymous") : m_user).toUtf8();
    const QByteArray password =
        (m_password.isEmpty() ? QStringLiteral("anonymous@") : m_password).toUtf8();
    const QByteArray custom = request.customRequest.toUtf8();
    CurlSlist quote;
    for (const QString &command : std::as_const(request.quote))
        quote.append(command);

    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &QBlockingFtpCallbacks::header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &QBlockingFtpCallbacks::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &QBlockingFtpCallbacks::progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &request);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    if (quote.list)
        curl_easy_setopt(easy, CURLOPT_QUOTE, quote.list);
    if (!custom.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, custom.constData());
    if (request.noBody)
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    // The size is known from a listing: no SIZE before the RETR. It also
    // stops libcurl checking the length, which get() then does itself.
    if (request.download && request.expectedSize >= 0)
        curl_easy_setopt(easy, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    if (request.upload) {
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &QBlockingFtpCallbacks::read);
        curl_easy_setopt(easy, CURLOPT_READDATA, &request);
        if (!request.upload->isSequential())
            curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE,
                             curl_off_t(request.upload->size() - request.upload->pos()));
    }

    m_status = Running;
    m_errorString.clear();
    m_errorSubject.clear();
    m_lastDone = -1;
    m_progressShown.invalidate();
    m_lastActivity.start();
    curl_multi_add_handle(m_curl->multi, easy);
    // The calling thread waits in libcurl's poll and runs none of its events,
    // whichever thread it is: an event handler run inside this call could
    // delete what the call stands on, or start another load in the middle of
    // this one. What still waits here on the application's main thread (a
    // file read through the file engines, a keep-alive) blocks it for at most
    // the inactivity time-out, and is counted.
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        s_mainThreadOperations.fetchAndAddRelaxed(1);
    bool timedOut = false;
    for (;;) {
        const quint64 callbacksBefore = m_callbacks;
        int running = 0;
        curl_multi_perform(m_curl->multi, &running);
        if (!running)
            break;
        if (m_lastActivity.elapsed() > m_timeout) {
            timedOut = true;
            break;
        }
        // After a reply or data, libcurl gets another turn at once instead of
        // a poll: it can stop with nothing to wait for on its sockets (a
        // passive-mode reply that came in together with the reply before it
        // leaves the data connection unopened until the next call), and a
        // poll would then sleep the whole step for every file. Otherwise this
        // sleeps until a socket is ready or 10 ms pass, so a stop request is
        // seen within a step.
        if (m_callbacks == callbacksBefore) {
            int ready = 0;
            QElapsedTimer poll;
            poll.start();
            curl_multi_poll(m_curl->multi, nullptr, 0, kWaitStepMs, &ready);
            if (ready == 0 && poll.elapsed() >= kWaitStepMs - 1)
                s_fullWaits.fetchAndAddRelaxed(1);
        }
        if (stopped())
            break;
    }
    if (stopped()) {
        // The connection is left as it is, in the middle of a command: it
        // goes, and this client serves nothing more.
        curl_multi_remove_handle(m_curl->multi, easy);
        setError(request.subject, tr("The operation was stopped"));
        qCDebug(lcFtp).noquote() << "FTP operation on" << m_host << request.subject << "stopped";
        m_status = Aborted;
        setLoggedIn(false);
        resetConnection();
        return false;
    }
    CURLcode result = CURLE_OK;
    if (!timedOut) {
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(m_curl->multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                result = message->data.result;
        }
    }
    curl_multi_remove_handle(m_curl->multi, easy);

    if (timedOut) {
        setError(request.subject, tr("Connection timed out"));
        if (!m_quiet)
            MessageLog::logGlobalMessage(describedError(), MessageLog::Error);
        qCInfo(lcFtp).noquote() << "FTP operation on" << m_host << request.subject << "timed out";
        m_status = Aborted;
        setLoggedIn(false);
        resetConnection();
        return false;
    }
    if (result != CURLE_OK) {
        const QString detail = request.errorBuffer[0]
            ? QString::fromUtf8(request.errorBuffer)
            : QString::fromUtf8(curl_easy_strerror(result));
        setError(request.subject, causeOf(int(result), detail));
        logError(describedError());
        qCDebug(lcFtp).noquote() << "FTP" << m_host << request.subject << "error" << int(result) << detail;
        if (isConnectionLost(result)) {
            m_status = Aborted;
            setLoggedIn(false);
            return false;
        }
        m_status = Failed;
        return false;
    }
    m_status = Idle;
    return true;
}

bool QBlockingFtp::connectToHost()
{
    if (isLoggedIn())
        return true;
    resetConnection();
    if (!beginCommand())
        return false;
    if (!m_quiet)
        MessageLog::logGlobalProgress(MessageLog::Busy, tr("Connecting to %1").arg(m_host), this);
    Request request = commandRequest({QStringLiteral("NOOP")});
    s_connects.fetchAndAddRelaxed(1);
    const bool ok = perform(request);
    if (ok) {
        char *entry = nullptr;
        if (curl_easy_getinfo(m_curl->easy, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
            m_entryPath = QString::fromUtf8(entry);
        setLoggedIn(true);
    } else {
        resetConnection();
    }
    endCommand();
    return ok;
}

bool QBlockingFtp::keepAlive()
{
    return sendKeepAlive(false);
}

bool QBlockingFtp::sendKeepAlive(bool quietly)
{
    if (!m_loggedIn || !beginCommand(quietly))
        return false;
    if (!m_curl) {
        endCommand();
        return false;
    }
    m_ignoreErrors = true;
    Request request = commandRequest({QStringLiteral("NOOP")});
    perform(request);
    endCommand();
    return true;
}

namespace {

// Puts a device back to where a download into it started, dropping what the
// download wrote; false for a device that cannot go back.
bool rewindDownload(QIODevice *device, qint64 start)
{
    if (auto *file = qobject_cast<QFileDevice *>(device))
        return file->flush() && file->resize(start) && file->seek(start);
    if (auto *buffer = qobject_cast<QBuffer *>(device)) {
        buffer->buffer().truncate(int(start));
        return buffer->seek(start);
    }
    return false;
}

} // namespace

bool QBlockingFtp::get(const QString &remoteFile, QIODevice *device, qint64 expectedSize, qint64 maxBytes)
{
    m_sizeLimitExceeded = false;
    if (!isSafeRemotePath(remoteFile) || !device || !device->isWritable() || !m_loggedIn
        || !beginCommand())
        return false;
    // Only a device that can go back takes the short way: it may have to
    // take the download a second time.
    const qint64 start = device->isSequential() ? -1 : device->pos();
    const bool rewindable = start >= 0
        && (qobject_cast<QFileDevice *>(device) || qobject_cast<QBuffer *>(device));
    Request request;
    request.url = urlFor(remoteFile);
    request.download = device;
    request.expectedSize = rewindable ? expectedSize : -1;
    request.subject = QDir::cleanPath(remoteFile);
    request.maxBytes = maxBytes;
    s_gets.fetchAndAddRelaxed(1);
    bool ok = perform(request);
    m_sizeLimitExceeded = request.overLimit;
    if (ok && request.expectedSize >= 0 && request.received != request.expectedSize) {
        qCDebug(lcFtp) << "FTP" << m_host << remoteFile << "came with" << request.received
                       << "bytes, listed with" << request.expectedSize << "- fetching it again";
        ok = false;
        if (rewindDownload(device, start)) {
            Request again;
            again.url = request.url;
            again.subject = request.subject;
            again.download = device;
            again.maxBytes = maxBytes;
            s_gets.fetchAndAddRelaxed(1);
            ok = perform(again);
            m_sizeLimitExceeded = again.overLimit;
        } else {
            m_status = Failed;
        }
    }
    endCommand();
    return ok;
}

bool QBlockingFtp::put(const QString &remoteFile, QIODevice *device)
{
    if (!isSafeRemotePath(remoteFile) || !device || !device->isReadable() || !m_loggedIn
        || !beginCommand())
        return false;
    // Store under a temporary name, then rename over the old file: a failed
    // transfer or rename leaves the old file as it was.
    const QString target = QDir::cleanPath(QLatin1Char('/') + remoteFile);
    const QString temporary = target + QStringLiteral(".ftptmp");
    Request store;
    store.url = urlFor(temporary);
    store.upload = device;
    store.subject = target;
    s_puts.fetchAndAddRelaxed(1);
    if (!perform(store)) {
        if (m_status == Failed)
            removeQuietly(temporary);
        endCommand();
        return false;
    }
    Request rename = commandRequest({QStringLiteral("RNFR ") + temporary, QStringLiteral("RNTO ") + target});
    rename.subject = target;
    const bool ok = perform(rename);
    if (!ok && m_status == Failed)
        removeQuietly(temporary);
    endCommand();
    return ok;
}

QList<FtpUrlInfo> QBlockingFtp::list(const QString &directory)
{
    if (!isSafeRemotePath(directory) || !m_loggedIn || !beginCommand())
        return {};
    QByteArray listing;
    Request request;
    request.url = serverUrl();
    request.customRequest = QStringLiteral("LIST ") + QDir::cleanPath(directory);
    request.subject = QDir::cleanPath(directory);
    request.listing = &listing;
    s_lists.fetchAndAddRelaxed(1);
    const bool ok = perform(request);
    endCommand();
    return ok ? FtpUrlInfo::parseListing(listing) : QList<FtpUrlInfo>();
}

FtpUrlInfo QBlockingFtp::statRemotePath(const QString &pathIn)
{
    if (!isSafeRemotePath(pathIn) || !m_loggedIn || !beginCommand())
        return {};
    const QString path = QDir::cleanPath(pathIn);
    m_ignoreErrors = true;
    FtpUrlInfo result;

    // A folder is a path the server can change into; "*" keeps a refused CWD
    // from ending the operation (and the connection). The second CWD puts the
    // server back into the folder it started in.
    Request probe = commandRequest({QStringLiteral("*CWD ") + path});
    probe.subject = path;
    if (!m_entryPath.isEmpty() && isSafeRemotePath(m_entryPath))
        probe.quote << QStringLiteral("*CWD ") + m_entryPath;
    s_stats.fetchAndAddRelaxed(1);
    bool ok = perform(probe);
    if (ok) {
        const int count = probe.quote.size();
        const int index = probe.replies.size() - count;
        const QString cwdReply = index >= 0 ? probe.replies.at(index) : QString();
        if (cwdReply.startsWith(QLatin1Char('2'))) {
            result = FtpUrlInfo(path, 0666, QString(), QString(), 4096, QDateTime(), QDateTime(),
                                true, false, false, true, true, false);
        } else {
            // Not a folder: list the path itself. A file answers with its own
            // line; a missing path answers with an error or (some servers)
            // with an empty listing.
            QByteArray listing;
            Request request;
            request.url = serverUrl();
            request.customRequest = QStringLiteral("LIST ") + path;
            request.listing = &listing;
            request.subject = path;
            ok = perform(request);
            if (ok || m_status == Failed) {
                const QString baseName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
                FtpUrlInfo found;
                int lines = 0;
                for (QByteArray line : listing.split('\n')) {
                    if (line.endsWith('\r'))
                        line.chop(1);
                    if (line.isEmpty() || line.startsWith("total "))
                        continue;
                    ++lines;
                    found = FtpUrlInfo::fromListLine(QString::fromUtf8(line), QDate(), false);
                }
                if (ok && lines == 1 && found.isValid() && !found.isDir()
                    && (found.name() == baseName || found.name() == path)) {
                    found.setName(path);
                    result = found;
                } else {
                    result = FtpUrlInfo(path, 0, QString(), QString(), -1, QDateTime(),
                                        QDateTime(), false, false, false, false, false, false);
                }
            }
        }
    }
    endCommand();
    return result;
}
