#ifndef QZDECLARATIVEACONFIRMPAGE_H
#define QZDECLARATIVEACONFIRMPAGE_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativeapage.h"

#include <QBasicTimer>
#include <QJSValue>
#include <QMetaMethod>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/*
 * A popup page that asks the user to confirm an action. confirm() hands it a
 * receiver and shows it; the answer the page's QML gives through respond(),
 * or 0 when the page times out, reaches that receiver once. A receiver that
 * is gone by then gets nothing; Escape or pop() cancel without an answer.
 * The page holds its one receiver itself; responeded() reaches the handlers
 * declared on it only until the page first takes or drops a receiver.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAConfirmPage : public QZDeclarativeAPage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AConfirmationPage)
    Q_PROPERTY(int timeout READ getTimeout WRITE setTimeout NOTIFY timeoutChanged)

public:
    explicit QZDeclarativeAConfirmPage(QQuickItem *parent = nullptr);

    int getTimeout() const { return m_timeout; }
    void setTimeout(int seconds);
    bool isTimerRunning() const { return m_timer.isActive(); }

    // Delivers the answer to the receiver's slot taking one int, given in
    // the encoded form of SLOT(), e.g. SLOT(onAnswer(int)).
    bool confirm(QObject *receiver, const char *member);
    // From QML: calls slot with receiver as its this-object.
    Q_INVOKABLE bool confirm(const QJSValue &receiver, const QJSValue &slot);
    Q_INVOKABLE void respond(int response);

    Q_INVOKABLE void push() override;
    Q_INVOKABLE void pop() override;

Q_SIGNALS:
    void timeoutChanged();
    void responeded(int response = 0);

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void restartTimer();
    void dropReceivers();
    void closeAnswerSignal();
    void clearReceiver();
    void show();
    void answer(int response);

    int m_timeout = 0;
    QBasicTimer m_timer;
    // Handlers of responeded() are served until the first receiver change.
    bool m_answerSignalOpen = true;
    // The receiver of a native confirm().
    QPointer<QObject> m_receiver;
    QMetaMethod m_receiverSlot;
    // The receiver of a confirm() from QML.
    QJSValue m_scriptThis;
    QJSValue m_scriptSlot;
    QPointer<QObject> m_scriptReceiver;
    bool m_scriptReceiverIsObject = false;
};

#endif // QZDECLARATIVEACONFIRMPAGE_H
