#ifndef QZDECLARATIVESIMULATORINDICATOR_H
#define QZDECLARATIVESIMULATORINDICATOR_H

#include "qtzarvelqml_export.h"

#include <QQuickItem>
#include <QString>
#include <QtQml/qqml.h>

/*
 * The panel side of an indicator lamp: takes the indicator events of its key
 * from the whole application and holds their state and text for the QML that
 * draws the lamp. Of several receivers with one key only the newest is
 * updated (application event filters run newest first, and it consumes the
 * event).
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeSimulatorIndicator : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SimulatorIndicator)
    Q_PROPERTY(int key READ getKey WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(bool state READ getState WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString text READ getText WRITE setText NOTIFY textChanged REVISION(1, 1))

public:
    explicit QZDeclarativeSimulatorIndicator(QQuickItem *parent = nullptr);
    ~QZDeclarativeSimulatorIndicator() override;

    int getKey() const { return m_key; }
    void setKey(int key);
    bool getState() const { return m_state; }
    void setState(bool state);
    QString getText() const { return m_text; }
    void setText(const QString &text);

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void keyChanged();
    void stateChanged();
    Q_REVISION(1, 1) void textChanged();

private:
    int m_key = 0;
    bool m_state = false;
    QString m_text;
};

// The same item under the name panels use for it. A class of its own (not a
// second name of the class above), so the type description holds one
// component per class and tools know both names.
class QTZARVELQML_TEST_EXPORT QZDeclarativeIndicatorReceiver : public QZDeclarativeSimulatorIndicator
{
    Q_OBJECT
    QML_NAMED_ELEMENT(IndicatorReceiver)

public:
    using QZDeclarativeSimulatorIndicator::QZDeclarativeSimulatorIndicator;
};

#endif // QZDECLARATIVESIMULATORINDICATOR_H
