#include "qzsidremote.h"
#include "qzsiddocument_p.h"

#include "qzsidlogging_p.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

QZSidRemote::QZSidRemote(QObject *parent)
    : QZSidDocument(*new QZSidRemotePrivate, parent)
{
    Q_D(QZSidRemote);
    d->downloadTimeout = DefaultDownloadTimeout;
    QZSidDocument::setCached(true);
}

int QZSidRemote::getDownloadTimeout() const
{
    Q_D(const QZSidRemote);
    return d->downloadTimeout;
}

QZSidRemote::~QZSidRemote() = default;

void QZSidRemote::setCached(bool)
{
    QZSidDocument::setCached(true);
}

void QZSidRemote::setDownloadTimeout(int milliseconds)
{
    Q_D(QZSidRemote);
    const int value = milliseconds > 0 ? milliseconds : DefaultDownloadTimeout;
    if (value == d->downloadTimeout)
        return;
    d->downloadTimeout = value;
    Q_EMIT downloadTimeoutChanged();
}

int QZSidRemote::open()
{
    Q_D(QZSidRemote);
    if (refuseWhileParsing("open"))
        return -2;
    close();
    // Asked for once in the document's life, whatever came of it.
    if (d->requested)
        return 0;
    d->requested = true;
    resetLastOpenResult();

    QPointer<QZSidRemote> guard(this);
    Q_EMIT requestInterfaceDefinition();
    if (!guard)
        return -2;

    // The owner answers from the event loop (its connection is queued); the
    // timer wakes the wait up when the time-out runs out.
    const QDeadlineTimer deadline(d->downloadTimeout, Qt::PreciseTimer);
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    bool timedOut = false;
    while (!getSidReady() && !getSidFailed() && getLastOpenResult() >= 0) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining == 0) {
            timedOut = true;
            break;
        }
        // Rearmed whenever it has fired, so the wait below always ends by
        // the deadline even if the timer fired a little early.
        if (!wakeUp.isActive())
            wakeUp.start(int(qMax<qint64>(remaining, 1)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!guard)
            return -2; // deleted while waiting
    }

    int result = 0;
    if (getSidFailed()) {
        qCWarning(lcZarvelSid, "Failed to download the SID. Operation timed out.");
        result = -2;
    } else if (getSidReady()) {
        return 0;
    } else if (timedOut) {
        qCWarning(lcZarvelSid, "Failed to download the SID. No definition arrived within %d ms.",
                  d->downloadTimeout);
        result = -2;
    } else {
        qCWarning(lcZarvelSid, "Failed to open the downloaded SID.");
        result = getLastOpenResult();
    }
    Q_EMIT openFailed();
    return result;
}
