#include "qzdeclarativeascreensaver.h"

#include "qzdeclarativepagestack.h"
#include "qzuseractivity_p.h"

#include <QCoreApplication>
#include <QTimerEvent>

QZDeclarativeAScreenSaver::QZDeclarativeAScreenSaver(QQuickItem *parent)
    : QZDeclarativePage(parent)
{
    setPopup(true);
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

QZDeclarativeAScreenSaver::~QZDeclarativeAScreenSaver()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void QZDeclarativeAScreenSaver::restartTimer()
{
    if (m_timeout > 0)
        m_timer.start(m_timeout * 1000, this);
    else
        m_timer.stop();
}

void QZDeclarativeAScreenSaver::setTimeout(int seconds)
{
    if (seconds == m_timeout)
        return;
    m_timeout = seconds;
    restartTimer();
    Q_EMIT timeoutChanged();
}

void QZDeclarativeAScreenSaver::componentComplete()
{
    QZDeclarativePage::componentComplete();
    if (!isVisible())
        restartTimer();
}

void QZDeclarativeAScreenSaver::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QZDeclarativePage::timerEvent(event);
        return;
    }
    m_timer.stop();
    push();
    // The push announced itself before this connection exists, so it does
    // not wake the screen saver; any later push does.
    if (QZDeclarativePageStack *stack = getPageStack())
        connect(stack, &QZDeclarativePageStack::pageStackUpdated, this, &QZDeclarativeAScreenSaver::onPageStackUpdated,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    Q_EMIT activated();
}

bool QZDeclarativeAScreenSaver::eventFilter(QObject *watched, QEvent *event)
{
    if (!isUserActivity(event->type()))
        return QZDeclarativePage::eventFilter(watched, event);
    if (isVisible()) {
        // The waking input has no other effect.
        deactivate();
        return true;
    }
    restartTimer();
    return false;
}

void QZDeclarativeAScreenSaver::deactivate()
{
    if (QZDeclarativePageStack *stack = getPageStack())
        disconnect(stack, &QZDeclarativePageStack::pageStackUpdated, this,
                   &QZDeclarativeAScreenSaver::onPageStackUpdated);
    pop();
    // A page pushed above the screen saver makes its stack refuse the pop;
    // hide it anyway, or it would keep swallowing every input.
    if (isVisible())
        setVisible(false);
    if (m_timeout < 1)
        m_timer.stop();
    else
        m_timer.start(m_timeout * 1000, this);
    Q_EMIT deactivated();
}

void QZDeclarativeAScreenSaver::onPageStackUpdated()
{
    deactivate();
}
