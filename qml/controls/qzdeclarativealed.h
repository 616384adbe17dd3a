#ifndef QZDECLARATIVEALED_H
#define QZDECLARATIVEALED_H

#include "qtzarvelqml_export.h"
#include "qzsidbinding.h"

#include <qzsidbool.h>

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

/*
 * QZDeclarativeALed (QML ALed): shows one boolean variable, optionally
 * inverted. `on` is the value exclusive-or `inverted` (`inverted` alone
 * without a variable). It draws nothing itself; the application's QML draws
 * the lamp from `on`, `error` and `securityLock`.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeALed : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ALed)
    Q_PROPERTY(bool on READ getOn NOTIFY onChanged)
    Q_PROPERTY(QZSidBool *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)
    Q_PROPERTY(bool inverted READ getInverted WRITE setInverted NOTIFY invertedChanged)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)
    Q_PROPERTY(QString text READ getText WRITE setText NOTIFY textChanged)

public:
    explicit QZDeclarativeALed(QQuickItem *parent = nullptr);
    ~QZDeclarativeALed() override;

    bool getOn() const;
    QZSidBool *getSidVariable() const;
    void setSidVariable(QZSidBool *variable);
    bool getInverted() const { return m_inverted; }
    void setInverted(bool inverted);
    bool getError() const { return m_error; }
    QString getErrorMessage() const;
    bool getSecurityLock() const { return m_securityLock; }
    QString getText() const { return m_text; }
    void setText(const QString &text);

Q_SIGNALS:
    void onChanged();
    void sidVariableChanged();
    void invertedChanged();
    void errorChanged();
    void securityLockChanged();
    void textChanged();

protected Q_SLOTS:
    void activateSidVariables();
    void updateError();
    void updateSecurityLock();

protected:
    void componentComplete() override;

private:
    QString m_text;
    bool m_inverted = false;
    bool m_error = true;
    // The errorMessage last announced with errorChanged().
    QString m_notifiedErrorMessage;
    bool m_securityLock = false;
    QZSidBinding m_binding{this};
};

#endif // QZDECLARATIVEALED_H
