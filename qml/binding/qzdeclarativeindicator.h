#ifndef QZDECLARATIVEINDICATOR_H
#define QZDECLARATIVEINDICATOR_H

#include "qtzarvelqml_export.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

/*
 * An indicator lamp of the front panel, switched by a GUI application. A state
 * change is sent to the whole application as an indicator event; the panel's
 * receiver item with the same key shows it. Key and text changes travel with
 * the next state change. An indicator that QML creates switched on sends its
 * state once it is complete (its key and text set, whatever their order), so
 * a receiver that already exists shows it.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeIndicator : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(Indicator)
    Q_PROPERTY(int key READ getKey WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(bool state READ getState WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString text READ getText WRITE setText NOTIFY textChanged REVISION(1, 1))

public:
    explicit QZDeclarativeIndicator(QObject *parent = nullptr);

    int getKey() const { return m_key; }
    void setKey(int key);
    bool getState() const { return m_state; }
    void setState(bool state);
    QString getText() const { return m_text; }
    void setText(const QString &text);

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void keyChanged();
    void stateChanged(int key, bool state, const QString &text);
    Q_REVISION(1, 1) void textChanged();

private:
    void sendState();

    // False while QML is still setting the properties: no event yet.
    bool m_complete = true;
    int m_key = 0;
    bool m_state = false;
    QString m_text;
};

#endif // QZDECLARATIVEINDICATOR_H
