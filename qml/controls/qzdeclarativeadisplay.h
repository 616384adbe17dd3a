#ifndef QZDECLARATIVEADISPLAY_H
#define QZDECLARATIVEADISPLAY_H

#include "qtzarvelqml_export.h"
#include "qzsidbinding.h"

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QZSidVariable;

/*
 * QZDeclarativeADisplay (QML ADisplay): the smallest panel control. It draws
 * nothing; QML content inside it shows the bound variable. It carries the
 * binding (activation while visible, error, errorMessage, securityLock) and
 * the value as text: `text` is the value formatted with `format` through the
 * variable's checked formatter (a format that is not a valid display format
 * of the variable's kind falls back to its default form).
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeADisplay : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ADisplay)
    Q_PROPERTY(QZSidVariable *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)
    Q_PROPERTY(QString format READ getFormat WRITE setFormat NOTIFY formatChanged)
    Q_PROPERTY(QString text READ getText NOTIFY textChanged)

public:
    explicit QZDeclarativeADisplay(QQuickItem *parent = nullptr);
    ~QZDeclarativeADisplay() override;

    QZSidVariable *getSidVariable() const;
    void setSidVariable(QZSidVariable *variable);
    bool getError() const { return m_error; }
    QString getErrorMessage() const;
    bool getSecurityLock() const { return m_securityLock; }
    QString getFormat() const { return m_format; }
    void setFormat(const QString &format);
    QString getText() const;

Q_SIGNALS:
    void sidVariableChanged();
    void errorChanged();
    void securityLockChanged();
    void formatChanged();
    void textChanged();

protected Q_SLOTS:
    void activateSidVariables();
    void updateError();
    void updateSecurityLock();

protected:
    void componentComplete() override;

private:
    QString m_format;
    bool m_error = true;
    // The errorMessage last announced with errorChanged().
    QString m_notifiedErrorMessage;
    bool m_securityLock = false;
    QZSidBinding m_binding{this};
};

#endif // QZDECLARATIVEADISPLAY_H
