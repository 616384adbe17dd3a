/*
 * Collects timestamped rows from several threads into a list model and tracks whose progress is on
 * show. logMessage() puts a row in m_pendingRows, and publishPendingRows(), on the model's thread,
 * moves the batch into m_rows between the begin and end calls that views rely on. Progress calls
 * work on one current owner and a stack of suspended ones. The static functions forward to
 * instance(), which also hooks the model to the application as an event filter, so that message
 * events become rows too.
 */
#include "messagelog.h"

#include "hostlogging.h"
#include "hostmessageslogging.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>
#include <QTime>

#include <qzmessageevent.h>

#include <algorithm>
#include <memory>
#include <mutex>

MessageLog::MessageLog(QObject *parent)
    : QAbstractListModel(parent)
{
}

MessageLog::~MessageLog() = default;

MessageLog *MessageLog::instance()
{
    static std::once_flag once;
    static std::unique_ptr<MessageLog> log;
    std::call_once(once, [] {
        log = std::make_unique<MessageLog>();
        // The model must live on the GUI thread even when a worker asked first.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            if (log->thread() != app->thread())
                log->moveToThread(app->thread());
        }
    });
    // Tried on each call, since an earlier one may have come before the application object existed
    // or from a worker thread.
    log->installApplicationFilter();
    return log.get();
}

void MessageLog::installApplicationFilter()
{
    if (m_filterInstalled.loadAcquire())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    // An event filter must be installed from the thread both objects live in.
    if (!app || QThread::currentThread() != app->thread() || thread() != app->thread())
        return;
    if (m_filterInstalled.testAndSetOrdered(0, 1))
        app->installEventFilter(this);
}

QString MessageLog::formatRow(const QString &message, const QTime &time)
{
    QString text = message;
    // Keeps a message on one line: "a\nb" at 09:05:07 becomes "09:05:07 a b", with a no-break
    // space between a and b.
    text.replace(QLatin1Char('\n'), QChar(0x00A0));
    return time.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + text;
}

int MessageLog::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    QMutexLocker locker(&m_rowsMutex);
    return int(m_rows.size());
}

QVariant MessageLog::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() != 0)
        return QVariant();
    QMutexLocker locker(&m_rowsMutex);
    if (index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    return m_rows.at(index.row());
}

QStringList MessageLog::rows() const
{
    QMutexLocker locker(&m_rowsMutex);
    return m_rows + m_pendingRows;
}

void MessageLog::logMessage(const QString &message, MessageLog::Severity severity)
{
    if (severity == Debug) {
        qCDebug(lcOstrandMessages).noquote() << message;
        return;
    }
    qCInfo(lcOstrandMessages).noquote() << message;

    const QString row = formatRow(message, QTime::currentTime());
    {
        QMutexLocker locker(&m_rowsMutex);
        m_pendingRows.append(row);
    }
    if (QThread::currentThread() == thread()) {
        // This also takes rows that other threads have queued; their pending call may then find an
        // empty batch and return.
        publishPendingRows();
    } else if (m_publishQueued.testAndSetOrdered(0, 1)) {
        // One hand-over at a time; it takes every row queued until it runs.
        QMetaObject::invokeMethod(this, &MessageLog::publishPendingRows, Qt::QueuedConnection);
    }
}

void MessageLog::publishPendingRows()
{
    // Cleared before the swap, so that a row added after the swap queues a new call. If it were
    // cleared afterwards, a row added in between would see the flag still set and wait for the
    // next message.
    m_publishQueued.storeRelease(0);
    QStringList batch;
    int first = 0;
    {
        QMutexLocker locker(&m_rowsMutex);
        batch.swap(m_pendingRows);
        first = int(m_rows.size());
    }
    if (batch.isEmpty())
        return;
    // The mutex is free here because attached views may call rowCount() or data(), which lock it,
    // and this QMutex is not recursive. With 5 rows held and a batch of 3, first is 5 and the last
    // index is 7.
    beginInsertRows(QModelIndex(), first, first + int(batch.size()) - 1);
    {
        QMutexLocker locker(&m_rowsMutex);
        m_rows.append(batch);
    }
    endInsertRows();
}

float MessageLog::progress() const
{
    QMutexLocker locker(&m_progressMutex);
    return m_progress;
}

QString MessageLog::progressMessage() const
{
    QMutexLocker locker(&m_progressMutex);
    return m_progressMessage;
}

void MessageLog::beginLogProgress(const QObject *owner, bool lock)
{
    if (!owner)
        return;
    QMutexLocker locker(&m_progressMutex);
    const bool suspended = std::any_of(m_suspended.cbegin(), m_suspended.cend(),
                                       [owner](const SuspendedOwner &s) { return s.owner == owner; });
    if (m_ownerLock || owner == m_owner)
        return;
    if (m_owner && !suspended)
        m_suspended.append({m_owner, m_progress, m_progressMessage});
    m_owner = owner;
    m_ownerLock = lock;
}

void MessageLog::logProgress(float progress, const QString &message, const QObject *owner)
{
    QMutexLocker locker(&m_progressMutex);
    // While nobody owns the progress, m_owner is null, so a call without an owner is still shown.
    if (owner == m_owner) {
        if (progress == m_progress && message == m_progressMessage)
            return;
        m_progress = progress;
        m_progressMessage = message;
        // Released before the signal, because a directly connected slot that reads progress()
        // would lock the same mutex again and deadlock.
        locker.unlock();
        Q_EMIT progressChanged(progress);
        return;
    }
    auto it = std::find_if(m_suspended.begin(), m_suspended.end(),
                           [owner](const SuspendedOwner &s) { return s.owner == owner; });
    if (it != m_suspended.end()) {
        // Stored without a signal and shown when this owner resumes. A call from an owner that is
        // neither current nor suspended is dropped.
        it->progress = progress;
        it->message = message;
    }
}

void MessageLog::endLogProgress(const QObject *owner)
{
    QMutexLocker locker(&m_progressMutex);
    if (owner != m_owner) {
        auto it = std::find_if(m_suspended.begin(), m_suspended.end(),
                               [owner](const SuspendedOwner &s) { return s.owner == owner; });
        if (it != m_suspended.end())
            m_suspended.erase(it);
        return;
    }
    if (!m_suspended.isEmpty()) {
        // If A stood at 0.4 when B began, the end of B makes A current again and emits 0.4, or the
        // last value A logged meanwhile.
        const SuspendedOwner resumed = m_suspended.takeLast();
        m_owner = resumed.owner;
        m_progress = resumed.progress;
        m_progressMessage = resumed.message;
    } else {
        m_owner = nullptr;
        m_progress = Done;
        m_progressMessage.clear();
    }
    // The resumed owner loses nothing here: an owner that holds the lock cannot be suspended.
    m_ownerLock = false;
    const float progress = m_progress;
    locker.unlock();
    Q_EMIT progressChanged(progress);
}

void MessageLog::logGlobalMessage(const QString &message, Severity severity)
{
    instance()->logMessage(message, severity);
}

void MessageLog::beginLogGlobalProgress(const QObject *owner, bool lock)
{
    instance()->beginLogProgress(owner, lock);
}

void MessageLog::endLogGlobalProgress(const QObject *owner)
{
    instance()->endLogProgress(owner);
}

void MessageLog::logGlobalProgress(float progress, const QString &message, const QObject *owner)
{
    instance()->logProgress(progress, message, owner);
}

bool MessageLog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QZMessageEvent::type())
        logMessage(static_cast<QZMessageEvent *>(event)->getMessage(), Information);
    return QAbstractListModel::eventFilter(watched, event);
}
