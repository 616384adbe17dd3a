#include "qzdeclarativeaconfirmpage.h"

#include "qzdeclarativepagestack.h"
#include "qzqmllogging_p.h"
#include "qzuseractivity_p.h"

#include <QMetaMethod>
#include <QTimerEvent>

QZDeclarativeAConfirmPage::QZDeclarativeAConfirmPage(QQuickItem *parent)
    : QZDeclarativeAPage(parent)
{
    setPopup(true);
    // Escape closes the page after its receivers were dropped: no answer.
    connect(this, &QZDeclarativePage::closed, this, [this] {
        if (m_answerSignalOpen)
            Q_EMIT responeded();
    });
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

// The answer goes to one receiver the page holds, never through a connection
// of its own signal. The signal itself reaches the handlers an application
// declared on it (an onResponeded of the page, a Connections' function, a
// script connect) and every C++ connection only until the page first takes
// or drops a receiver: from then on answers reach the receiver given to
// confirm() alone, so a handler never answers a question it was not asked.
void QZDeclarativeAConfirmPage::dropReceivers()
{
    closeAnswerSignal();
    clearReceiver();
}

void QZDeclarativeAConfirmPage::closeAnswerSignal()
{
    disconnect(this, SIGNAL(responeded(int)), nullptr, nullptr);
    m_answerSignalOpen = false;
}

void QZDeclarativeAConfirmPage::clearReceiver()
{
    m_receiver = nullptr;
    m_receiverSlot = QMetaMethod();
    m_scriptThis = QJSValue();
    m_scriptSlot = QJSValue();
    m_scriptReceiver = nullptr;
    m_scriptReceiverIsObject = false;
}

bool QZDeclarativeAConfirmPage::confirm(QObject *receiver, const char *member)
{
    dropReceivers();
    // member is in SLOT()'s or SIGNAL()'s encoded form: a code digit, then the
    // signature.
    if (!receiver || !member || (member[0] != '1' && member[0] != '2'))
        return false;
    const QByteArray signature = QMetaObject::normalizedSignature(member + 1);
    const QMetaObject *meta = receiver->metaObject();
    const int index = member[0] == '1' ? meta->indexOfSlot(signature) : meta->indexOfSignal(signature);
    const QMetaMethod answerSignal = QMetaMethod::fromSignal(&QZDeclarativeAConfirmPage::responeded);
    if (index < 0) {
        qCWarning(lcZarvelQml, "AConfirmationPage: No such slot %s::%s", meta->className(), signature.constData());
        return false;
    }
    if (!QMetaObject::checkConnectArgs(answerSignal, meta->method(index))) {
        qCWarning(lcZarvelQml, "AConfirmationPage: %s::%s cannot take the answer (an int)", meta->className(),
                  signature.constData());
        return false;
    }
    m_receiver = receiver;
    m_receiverSlot = meta->method(index);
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
    // Taken before delivery: a receiver that asks again from its callback
    // sets up a new confirmation, and this answer is never delivered twice.
    const QPointer<QObject> receiver = m_receiver;
    const QMetaMethod receiverSlot = m_receiverSlot;
    const bool nativeReceiverGone = receiverSlot.isValid() && !receiver;
    const QJSValue slot = m_scriptSlot;
    const QJSValue self = m_scriptThis;
    const bool scriptReceiverGone = m_scriptReceiverIsObject && !m_scriptReceiver;
    clearReceiver();

    if (m_answerSignalOpen) {
        Q_EMIT responeded(response);
        // Not dropReceivers(): a handler that asked again has set up the
        // next confirmation's receiver.
        closeAnswerSignal();
    }
    if (receiverSlot.isValid() && !nativeReceiverGone)
        receiverSlot.invoke(receiver.data(), Qt::AutoConnection, Q_ARG(int, response));
    if (slot.isCallable() && !scriptReceiverGone) {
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
