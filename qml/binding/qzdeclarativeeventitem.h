#ifndef QZDECLARATIVEEVENTITEM_H
#define QZDECLARATIVEEVENTITEM_H

#include "qtzarvelqml_export.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One event identifier of the control, to give it a description text or to
// hide it from an event model.
class QTZARVELQML_TEST_EXPORT QZDeclarativeEventItem : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Event)
    Q_PROPERTY(qint32 eventId READ getEventId WRITE setEventId NOTIFY eventIdChanged)
    Q_PROPERTY(QString description READ getDescription WRITE setDescription NOTIFY descriptionChanged)

public:
    explicit QZDeclarativeEventItem(QObject *parent = nullptr);

    qint32 getEventId() const { return m_eventId; }
    void setEventId(qint32 eventId);
    QString getDescription() const { return m_description; }
    void setDescription(const QString &description);

Q_SIGNALS:
    void eventIdChanged();
    void descriptionChanged();

private:
    qint32 m_eventId = 0;
    QString m_description;
};

#endif // QZDECLARATIVEEVENTITEM_H
