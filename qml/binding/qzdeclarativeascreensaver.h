#ifndef QZDECLARATIVEASCREENSAVER_H
#define QZDECLARATIVEASCREENSAVER_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativepage.h"

#include <QBasicTimer>
#include <QtQml/qqmlregistration.h>

/*
 * A popup page that pushes itself onto its stack after `timeout` seconds
 * without user input anywhere in the application, and goes away on the next
 * input, which it swallows; a later push onto the stack also takes it down.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAScreenSaver : public QZDeclarativePage
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AScreenSaver)
    Q_PROPERTY(int timeout READ getTimeout WRITE setTimeout NOTIFY timeoutChanged)

public:
    explicit QZDeclarativeAScreenSaver(QQuickItem *parent = nullptr);
    ~QZDeclarativeAScreenSaver() override;

    int getTimeout() const { return m_timeout; }
    void setTimeout(int seconds);
    bool isTimerRunning() const { return m_timer.isActive(); }

    Q_INVOKABLE void deactivate();

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void activated();
    void deactivated();
    void timeoutChanged();

protected:
    void componentComplete() override;
    void timerEvent(QTimerEvent *event) override;

private Q_SLOTS:
    void onPageStackUpdated();

private:
    void restartTimer();

    int m_timeout = 1800;
    QBasicTimer m_timer;
};

#endif // QZDECLARATIVEASCREENSAVER_H
