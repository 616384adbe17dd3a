#ifndef QZDECLARATIVEACHECKBOX_H
#define QZDECLARATIVEACHECKBOX_H

#include "qtzarvelqml_export.h"
#include "qzsidbinding.h"

#include <qzsidbool.h>

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

/*
 * QZDeclarativeACheckBox (QML ACheckBox): shows and toggles one boolean
 * variable. `checked` is the value exclusive-or `inverted`; setting it, a
 * click (clicked(), called by the application's own mouse area) or the
 * release of Return/Enter writes the variable, unless the box is effectively
 * read-only. `checked` changes only when the variable does: a refused write
 * leaves the last confirmed value. The box draws nothing itself.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeACheckBox : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ACheckBox)
    Q_PROPERTY(bool checked READ getChecked WRITE setChecked NOTIFY checkedChanged DESIGNABLE false)
    Q_PROPERTY(QZSidBool *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)
    Q_PROPERTY(bool inverted READ getInverted WRITE setInverted NOTIFY invertedChanged)
    Q_PROPERTY(bool readOnly READ getReadOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)
    Q_PROPERTY(bool writeInProgress READ getWriteInProgress NOTIFY writeInProgressChanged)
    Q_PROPERTY(QString text READ getText WRITE setText NOTIFY textChanged)

public:
    explicit QZDeclarativeACheckBox(QQuickItem *parent = nullptr);
    ~QZDeclarativeACheckBox() override;

    bool getChecked() const;
    void setChecked(bool checked);
    QZSidBool *getSidVariable() const;
    void setSidVariable(QZSidBool *variable);
    bool getInverted() const { return m_inverted; }
    void setInverted(bool inverted);
    // The effective read-only state (own flag, disabled, or the variable refuses writes).
    bool getReadOnly() const { return m_effectiveReadOnly; }
    void setReadOnly(bool readOnly);
    bool getError() const { return m_error; }
    QString getErrorMessage() const;
    bool getSecurityLock() const { return m_securityLock; }
    bool getWriteInProgress() const;
    QString getText() const { return m_text; }
    void setText(const QString &text);

    Q_INVOKABLE virtual void clicked();

Q_SIGNALS:
    void checkedChanged();
    void sidVariableChanged();
    void invertedChanged();
    void readOnlyChanged();
    void errorChanged();
    void securityLockChanged();
    void textChanged();
    void writeInProgressChanged();

protected Q_SLOTS:
    void activateSidVariables();
    void onActiveFocusChanged(bool focus);
    void updateReadOnly();
    void updateError();
    void updateSecurityLock();

protected:
    void componentComplete() override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Writes value exclusive-or inverted when a variable is bound.
    void writeChecked(bool checked);
    bool inputBlocked() const { return m_inputBlocked; }

private:
    QString m_text;
    bool m_inverted = false;
    bool m_readOnly = false;
    bool m_effectiveReadOnly = false;
    bool m_inputBlocked = true;
    bool m_error = true;
    // The errorMessage last announced with errorChanged().
    QString m_notifiedErrorMessage;
    bool m_securityLock = false;

protected:
    QZSidBinding m_binding{this};
};

#endif // QZDECLARATIVEACHECKBOX_H
