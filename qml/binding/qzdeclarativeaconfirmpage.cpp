#include "qzdeclarativeaconfirmpage.h"

#include "qzdeclarativepagestack.h"
#include "qzqmllogging_p.h"
#include "qzuseractivity_p.h"

#include <QMetaMethod>
#include <QTimerEvent>

#include <private/qmetaobject_p.h>
#include <private/qqmldata_p.h>
#include <private/qqmlnotifier_p.h>

QZDeclarativeAConfirmPage::QZDeclarativeAConfirmPage(QQuickItem *parent)
    : QZDeclarativeAPage(parent)
{
    setPopup(true);
    // Escape closes the page after its receivers were dropped: no answer.
    connect(this, &QZDeclarativePage::closed, this, [this] { Q_EMIT responeded(); });
}

void QZDeclarativeAConfirmPage::setTimeout(int seconds)
{
    if (seconds == m_timeout)
        return;
    m_timeout = seconds;
    if (m_timer.isActive())
        restartTimer();
    Q_EMIT timeoutChanged();
}

void QZDeclarativeAConfirmPage::restartTimer()
{
    if (m_timeout > 0)
        m_timer.start(m_timeout * 1000, this);
    else
        m_timer.stop();
}

// Every receiver of the answer signal goes: C++ slots and JavaScript
// functions connected to it, and the QML handlers on it (an onResponeded of
// the page, a Connections' function), which QML attaches outside Qt's
// connection lists.
void QZDeclarativeAConfirmPage::disconnectAnswer()
{
    disconnect(this, SIGNAL(responeded(int)), nullptr, nullptr);
    QQmlData *data = QQmlData::get(this);
    if (!data)
        return;
    const int index = QMetaObjectPrivate::signalIndex(QMetaMethod::fromSignal(&QZDeclarativeAConfirmPage::responeded));
    // A handler removed from the chain is kept, inert, by its owner.
    while (QQmlNotifierEndpoint *handler = data->notify(index))
        handler->disconnect();
}

void QZDeclarativeAConfirmPage::dropReceivers()
{
    disconnectAnswer();
    m_scriptThis = QJSValue();
    m_scriptSlot = QJSValue();
    m_scriptReceiver = nullptr;
    m_scriptReceiverIsObject = false;
}

bool QZDeclarativeAConfirmPage::confirm(QObject *receiver, const char *member)
{
    dropReceivers();
    if (!receiver || !member || !connect(this, SIGNAL(responeded(int)), receiver, member))
        return false;
    restartTimer();
    show();
    return true;
}

bool QZDeclarativeAConfirmPage::confirm(const QJSValue &receiver, const QJSValue &slot)
{
    dropReceivers();
    if (!slot.isCallable())
        return false;
    m_scriptThis = receiver;
    m_scriptSlot = slot;
    m_scriptReceiverIsObject = receiver.isQObject();
    m_scriptReceiver = receiver.toQObject();
    restartTimer();
    show();
    return true;
}

void QZDeclarativeAConfirmPage::show()
{
    // Asked again while asking: the page is on top already, and a second
    // entry would keep it on the screen after the answer pops the first.
    const QZDeclarativePageStack *stack = getPageStack();
    if (stack && stack->currentPage() == this) {
        Q_EMIT pushed();
        return;
    }
    QZDeclarativeAPage::push();
}

void QZDeclarativeAConfirmPage::answer(int response)
{
    // Taken before delivery: a receiver that asks again from its slot sets up
    // a new confirmation, and this answer is never delivered twice.
    QJSValue slot = m_scriptSlot;
    QJSValue self = m_scriptThis;
    const bool receiverGone = m_scriptReceiverIsObject && !m_scriptReceiver;
    m_scriptSlot = QJSValue();
    m_scriptThis = QJSValue();
    m_scriptReceiver = nullptr;
    m_scriptReceiverIsObject = false;

    Q_EMIT responeded(response);
    disconnectAnswer();
    if (slot.isCallable() && !receiverGone) {
        const QJSValue result = slot.callWithInstance(self, {QJSValue(response)});
        if (result.isError())
            qCWarning(lcZarvelQml).noquote() << "Confirmation receiver failed:" << result.toString();
    }
}

void QZDeclarativeAConfirmPage::respond(int response)
{
    m_timer.stop();
    QZDeclarativeAPage::pop();
    answer(response);
}

void QZDeclarativeAConfirmPage::push()
{
    m_timer.stop();
    dropReceivers();
    QZDeclarativeAPage::push();
}

void QZDeclarativeAConfirmPage::pop()
{
    m_timer.stop();
    dropReceivers();
    QZDeclarativeAPage::pop();
}

bool QZDeclarativeAConfirmPage::event(QEvent *event)
{
    if (isUserActivity(event->type()) && isVisible())
        restartTimer();
    return QZDeclarativeAPage::event(event);
}

void QZDeclarativeAConfirmPage::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QZDeclarativeAPage::timerEvent(event);
        return;
    }
    m_timer.stop();
    QZDeclarativeAPage::pop();
    answer(0);
}
