#include "qblockingftp.h"

#include "ftplogging.h"
#include "messagelog.h"

#include <qzipaddress.h>

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QHostAddress>
#include <QIODevice>
#include <QThread>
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

QBlockingFtp::QBlockingFtp(const QString &host, const QString &user, const QString &password, bool quiet)
    : m_host(host), m_user(user), m_password(password), m_thread(QThread::currentThread()),
      m_timeout(s_defaultTimeout.loadRelaxed()), m_port(quint16(s_defaultPort.loadRelaxed())), m_quiet(quiet)
{
    globalCurlInit();
}

QBlockingFtp::~QBlockingFtp()
{
    // Closing the handles closes the control connection without a QUIT round
    // trip, so a vanished server cannot hold up the destruction.
    m_curl.reset();
}

bool QBlockingFtp::isOwnThread() const
{
    return QThread::currentThread() == m_thread;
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
    FtpResult ignored;
    perform(remove, &ignored);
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

void QBlockingFtp::setError(FtpResult *result, const QString &subject, const QString &cause) const
{
    result->ok = false;
    result->subject = subject;
    result->error = subject.isEmpty() ? cause : tr("%1: %2").arg(subject, cause);
    result->described = tr("Control %1: %2").arg(m_host, result->error);
}

bool QBlockingFtp::beginCommand(FtpResult *result, const QString &subject, bool quietly)
{
    // A connection belongs to one thread: another thread's operation would
    // interleave its commands with this one's, or run on handles this
    // thread is closing.
    if (!isOwnThread()) {
        qCWarning(lcFtp).noquote() << "FTP client of" << m_host << "used from another thread; refused";
        setError(result, subject, tr("the FTP connection belongs to another thread"));
        return false;
    }
    if (stopped()) {
        setError(result, subject, tr("The operation was stopped"));
        result->stopped = true;
        return false;
    }
    // One operation at a time: a progress callback cannot start another.
    if (m_busy) {
        setError(result, subject, tr("another FTP operation is under way"));
        return false;
    }
    m_busy = true;
    m_quietBeforeCommand = m_quiet;
    m_quiet = m_quiet || quietly;
    if (!m_quiet) {
        MessageLog::beginLogGlobalProgress(&m_progressOwner, false);
        MessageLog::logGlobalProgress(MessageLog::Busy, QString(), &m_progressOwner);
    }
    return true;
}

void QBlockingFtp::endCommand()
{
    m_ignoreErrors = false;
    if (!m_quiet) {
        MessageLog::logGlobalProgress(MessageLog::Done, QString(), &m_progressOwner);
        MessageLog::endLogGlobalProgress(&m_progressOwner);
    }
    m_quiet = m_quietBeforeCommand;
    m_busy = false;
}

void QBlockingFtp::resetConnection()
{
    m_curl.reset();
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
    MessageLog::logGlobalProgress(value, text, &m_progressOwner);
}

bool QBlockingFtp::perform(Request &request, FtpResult *result)
{
    if (!m_curl) {
        m_curl = std::make_unique<CurlHandles>();
        m_curl->multi = curl_multi_init();
        m_curl->easy = curl_easy_init();
    }
    if (!m_curl->multi || !m_curl->easy || stopped()) {
        result->stopped = stopped();
        result->connectionLost = true;
        setError(result, request.subject,
                 stopped() ? tr("The operation was stopped") : tr("libcurl cannot be set up"));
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

    *result = FtpResult();
    m_lastDone = -1;
    m_progressShown.invalidate();
    m_lastActivity.start();
    curl_multi_add_handle(m_curl->multi, easy);
    // The calling thread waits in libcurl's poll and runs none of its events,
    // whichever thread it is: an event handler run inside this call could
    // delete what the call stands on, or start another load in the middle of
    // this one. What still waits here on the application's main thread (a
    // client a test made there) blocks it for at most the inactivity
    // time-out, and is counted; the mirror never runs one there.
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
        setError(result, request.subject, tr("The operation was stopped"));
        result->stopped = true;
        result->connectionLost = true;
        qCDebug(lcFtp).noquote() << "FTP operation on" << m_host << request.subject << "stopped";
        setLoggedIn(false);
        return false;
    }
    CURLcode code = CURLE_OK;
    if (!timedOut) {
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(m_curl->multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                code = message->data.result;
        }
    }
    curl_multi_remove_handle(m_curl->multi, easy);

    if (timedOut) {
        setError(result, request.subject, tr("Connection timed out"));
        result->connectionLost = true;
        if (!m_quiet)
            MessageLog::logGlobalMessage(result->described, MessageLog::Error);
        qCInfo(lcFtp).noquote() << "FTP operation on" << m_host << request.subject << "timed out";
        setLoggedIn(false);
        return false;
    }
    if (code != CURLE_OK) {
        const QString detail = request.errorBuffer[0]
            ? QString::fromUtf8(request.errorBuffer)
            : QString::fromUtf8(curl_easy_strerror(code));
        setError(result, request.subject, causeOf(int(code), detail));
        logError(result->described);
        qCDebug(lcFtp).noquote() << "FTP" << m_host << request.subject << "error" << int(code) << detail;
        if (isConnectionLost(code)) {
            result->connectionLost = true;
            setLoggedIn(false);
        }
        return false;
    }
    result->ok = true;
    return true;
}

FtpResult QBlockingFtp::connectToHost()
{
    FtpResult result;
    if (isLoggedIn() && isOwnThread()) {
        result.ok = true;
        return result;
    }
    if (!beginCommand(&result, QString()))
        return result;
    resetConnection();
    if (!m_quiet)
        MessageLog::logGlobalProgress(MessageLog::Busy, tr("Connecting to %1").arg(m_host), &m_progressOwner);
    Request request = commandRequest({QStringLiteral("NOOP")});
    s_connects.fetchAndAddRelaxed(1);
    if (perform(request, &result)) {
        char *entry = nullptr;
        if (curl_easy_getinfo(m_curl->easy, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
            m_entryPath = QString::fromUtf8(entry);
        setLoggedIn(true);
    } else {
        setLoggedIn(false);
    }
    endCommand();
    return result;
}

bool QBlockingFtp::beginPathCommand(FtpResult *result, const QString &subject, bool usable, const QString &refusal)
{
    if (!usable) {
        setError(result, subject, refusal);
        return false;
    }
    if (!m_loggedIn) {
        setError(result, subject, tr("not logged in"));
        return false;
    }
    return beginCommand(result, subject);
}

FtpResult QBlockingFtp::keepAlive()
{
    FtpResult result;
    if (!m_loggedIn) {
        setError(&result, QString(), tr("not logged in"));
        return result;
    }
    if (!beginCommand(&result, QString(), true))
        return result;
    m_ignoreErrors = true;
    Request request = commandRequest({QStringLiteral("NOOP")});
    perform(request, &result);
    endCommand();
    return result;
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

FtpResult QBlockingFtp::get(const QString &remoteFile, QIODevice *device, qint64 expectedSize, qint64 maxBytes)
{
    FtpResult result;
    const QString subject = QDir::cleanPath(remoteFile);
    if (!beginPathCommand(&result, subject, isSafeRemotePath(remoteFile) && device && device->isWritable(),
                          tr("not a file that can be fetched")))
        return result;
    // Only a device that can go back takes the short way: it may have to
    // take the download a second time.
    const qint64 start = device->isSequential() ? -1 : device->pos();
    const bool rewindable = start >= 0
        && (qobject_cast<QFileDevice *>(device) || qobject_cast<QBuffer *>(device));
    Request request;
    request.url = urlFor(remoteFile);
    request.download = device;
    request.expectedSize = rewindable ? expectedSize : -1;
    request.subject = subject;
    request.maxBytes = maxBytes;
    s_gets.fetchAndAddRelaxed(1);
    perform(request, &result);
    result.sizeLimitExceeded = request.overLimit;
    if (result.ok && request.expectedSize >= 0 && request.received != request.expectedSize) {
        qCDebug(lcFtp) << "FTP" << m_host << remoteFile << "came with" << request.received
                       << "bytes, listed with" << request.expectedSize << "- fetching it again";
        if (rewindDownload(device, start)) {
            Request again;
            again.url = request.url;
            again.subject = request.subject;
            again.download = device;
            again.maxBytes = maxBytes;
            s_gets.fetchAndAddRelaxed(1);
            perform(again, &result);
            result.sizeLimitExceeded = again.overLimit;
        } else {
            setError(&result, subject, tr("the file changed while it came"));
        }
    }
    endCommand();
    return result;
}

FtpResult QBlockingFtp::put(const QString &remoteFile, QIODevice *device)
{
    FtpResult result;
    // Store under a temporary name, then rename over the old file: a failed
    // transfer or rename leaves the old file as it was.
    const QString target = QDir::cleanPath(QLatin1Char('/') + remoteFile);
    if (!beginPathCommand(&result, target, isSafeRemotePath(remoteFile) && device && device->isReadable(),
                          tr("not a file that can be stored")))
        return result;
    const QString temporary = target + QStringLiteral(".ftptmp");
    Request store;
    store.url = urlFor(temporary);
    store.upload = device;
    store.subject = target;
    s_puts.fetchAndAddRelaxed(1);
    if (!perform(store, &result)) {
        if (!result.connectionLost)
            removeQuietly(temporary);
        endCommand();
        return result;
    }
    Request rename = commandRequest({QStringLiteral("RNFR ") + temporary, QStringLiteral("RNTO ") + target});
    rename.subject = target;
    if (!perform(rename, &result) && !result.connectionLost)
        removeQuietly(temporary);
    endCommand();
    return result;
}

QList<FtpUrlInfo> QBlockingFtp::list(const QString &directory, FtpResult *resultOut)
{
    FtpResult own;
    FtpResult *result = resultOut ? resultOut : &own;
    *result = FtpResult();
    const QString subject = QDir::cleanPath(directory);
    if (!beginPathCommand(result, subject, isSafeRemotePath(directory), tr("not a folder that can be listed")))
        return {};
    QByteArray listing;
    Request request;
    request.url = serverUrl();
    request.customRequest = QStringLiteral("LIST ") + subject;
    request.subject = subject;
    request.listing = &listing;
    s_lists.fetchAndAddRelaxed(1);
    const bool ok = perform(request, result);
    endCommand();
    return ok ? FtpUrlInfo::parseListing(listing) : QList<FtpUrlInfo>();
}

FtpUrlInfo QBlockingFtp::statRemotePath(const QString &pathIn, FtpResult *resultOut)
{
    FtpResult own;
    FtpResult *result = resultOut ? resultOut : &own;
    *result = FtpResult();
    const QString path = QDir::cleanPath(pathIn);
    if (!beginPathCommand(result, path, isSafeRemotePath(pathIn), tr("not a path of the control")))
        return {};
    m_ignoreErrors = true;
    FtpUrlInfo info;

    // A folder is a path the server can change into; "*" keeps a refused CWD
    // from ending the operation (and the connection). The second CWD puts the
    // server back into the folder it started in.
    Request probe = commandRequest({QStringLiteral("*CWD ") + path});
    probe.subject = path;
    if (!m_entryPath.isEmpty() && isSafeRemotePath(m_entryPath))
        probe.quote << QStringLiteral("*CWD ") + m_entryPath;
    s_stats.fetchAndAddRelaxed(1);
    bool ok = perform(probe, result);
    if (ok) {
        const int count = probe.quote.size();
        const int index = probe.replies.size() - count;
        const QString cwdReply = index >= 0 ? probe.replies.at(index) : QString();
        if (cwdReply.startsWith(QLatin1Char('2'))) {
            info = FtpUrlInfo(path, 0666, QString(), QString(), 4096, QDateTime(), QDateTime(),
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
            ok = perform(request, result);
            if (ok || !result->connectionLost) {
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
                    info = found;
                } else {
                    info = FtpUrlInfo(path, 0, QString(), QString(), -1, QDateTime(),
                                      QDateTime(), false, false, false, false, false, false);
                }
                // A missing path is an answer, not a failure.
                *result = FtpResult();
                result->ok = true;
            }
        }
    }
    endCommand();
    return info;
}
