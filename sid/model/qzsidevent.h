#ifndef QZSIDEVENT_H
#define QZSIDEVENT_H

#include "qtzarvelsid_export.h"
#include "qzsiderror.h"
#include "qzsideventconstdata.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QObject>
#include <QVariant>

#include <memory>

class QDataStream;
class QZDevice;
class QZSidEventPrivate;
class QZSidInteger;
class QZSidVariable;

/*
 * A control's event list (alarms, notices): the event definitions with their
 * current attribute values, the events active now (rebuilt from each event-list
 * reply) and the state variable "EventStatusVariable" that is polled like any
 * variable; a change of its value means the list changed on the control.
 */
class QTZARVELSID_EXPORT QZSidEvent : public QObject
{
    Q_OBJECT

    class EventPrivate;

public:
    // One event of the list: its definition record (not owned) and the values
    // of the non-const attributes of type "Integer", "Boolean", "String" and
    // "ZGTime", in attribute order. A copy has values of its own.
    class QTZARVELSID_EXPORT Event
    {
    public:
        Event();
        Event(const QList<QVariant> &values, const QZSidEventConstData::EventConstData *record);
        Event(const Event &other);
        Event &operator=(const Event &other);
        ~Event();

        uint getId() const;
        QString getDescription() const;
        QString getConstantDescription() const;
        // The entry's attribute values, modifiable in place.
        QList<QVariant> *getAttributesList();
        QVariant getConstAttributeValue(int index) const;

    private:
        std::unique_ptr<EventPrivate> d_ptr;
        Q_DECLARE_PRIVATE(Event)
    };

private:
    Q_PROPERTY(QString name READ getName CONSTANT)
    Q_PROPERTY(QString commandName READ getCommandName CONSTANT)
    Q_PROPERTY(QString commandAllName READ getCommandAllName CONSTANT)
    Q_PROPERTY(uint communicationProperties READ getCommunicationProperties CONSTANT)
    Q_PROPERTY(uint stateCommunicationProperties READ getStateCommunicationProperties CONSTANT)
    Q_PROPERTY(uint commandCommunicationProperties READ getCommandCommunicationProperties CONSTANT)
    Q_PROPERTY(uint selectorCommunicationProperties READ getSelectorCommunicationProperties CONSTANT)
    Q_PROPERTY(uint stateCommunicationValue READ getStateCommunicationValue NOTIFY stateValueChanged)
    Q_PROPERTY(int readSecurityLevel READ getReadSecurityLevel CONSTANT)
    Q_PROPERTY(bool readSecurityLock READ getReadSecurityLock NOTIFY readSecurityLockChanged)
    Q_PROPERTY(int writeSecurityLevel READ getWriteSecurityLevel CONSTANT)
    Q_PROPERTY(bool writeSecurityLock READ getWriteSecurityLock NOTIFY writeSecurityLockChanged)
    Q_PROPERTY(QList<QZSidEvent::Event *> activeEventList READ getActiveEventList NOTIFY activeEventListChanged)
    Q_PROPERTY(bool active READ getActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(int errorCode READ getErrorCode NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(QString errorSource READ getErrorSource NOTIFY errorChanged)

public:
    explicit QZSidEvent(QObject *parent = nullptr);
    QZSidEvent(const QString &name, QObject *parent = nullptr);
    // Takes ownership of the entries.
    QZSidEvent(const QExplicitlySharedDataPointer<QZSidEventConstData> &data, const QList<Event *> &events,
               QObject *parent = nullptr);
    ~QZSidEvent() override;

    QString getName() const;
    QString getCommandName() const;
    QString getCommandAllName() const;
    uint getCommunicationProperties() const;
    uint getStateCommunicationProperties() const;
    uint getCommandCommunicationProperties() const;
    uint getSelectorCommunicationProperties() const;
    int getReadSecurityLevel() const;
    bool getReadSecurityLock() const;
    int getWriteSecurityLevel() const;
    bool getWriteSecurityLock() const;
    QList<Event *> getActiveEventList() const;
    bool getActive() const;
    void setActive(bool active);
    int getErrorCode() const;
    QString getErrorMessage() const;

    bool getValid() const;
    int getNumberOfEvents() const;
    QList<Event *> getEventList() const;
    Event *findEvent(uint identifier);
    QZSidInteger *getStateVariable() const;

    QString getAttributeName(int position) const;
    bool getAttributeIsConst(int position) const;
    QString getAttributeType(int position) const;
    uint getAttributeSize(int position) const;

    void setDevice(QZDevice *device);

    QZSidError getError() const;
    // Whether an error is recorded; unlike getError(), copies nothing.
    bool hasError() const;
    void setError(const QZSidError &error);
    void clearError(QZSidError::ErrorCode code);

    /*
     * Decodes an event-list reply, the stream standing on the first byte after
     * the result code, and rebuilds the active event list; emits
     * activeEventListChanged() once in every case.
     *
     * Each entry is a signed 16-bit identifier followed by one value per
     * non-const attribute. An entry whose identifier names no event of the
     * list has its values read past and is dropped. Returns false, keeping
     * the entries decoded before, when the reply cannot be decoded to its end:
     * an entry cut short by the end of the data, or an "Integer" attribute of
     * a size other than 1, 2 or 4 (its byte count is unknown, so nothing can
     * be read). The object then carries error code 3 (Read wrong response).
     */
    bool setValueFromDataStream(QDataStream &stream);
    // Writes nothing: an event list is never written.
    void getValueToDataStream(QDataStream &stream) const;
    bool getWriteInProgress() const { return false; }

    virtual QString toString() const;

Q_SIGNALS:
    void activeEventListChanged();
    void activeChanged(QZSidVariable *variable);
    void stateValueChanged(QZSidEvent *event);
    void errorChanged();
    void readSecurityLockChanged();
    void writeSecurityLockChanged();

protected:
    QZSidEvent(const QExplicitlySharedDataPointer<QZSidEventConstData> &data, QObject *parent);

private Q_SLOTS:
    void onStateVariableValueChanged();
    void onErrorChanged();
    void onReadSecurityLockChanged();

private:
    uint getStateCommunicationValue() const;
    QString getErrorSource() const;
    void createStateVariable();
    void connectStateVariable();

    const std::unique_ptr<QZSidEventPrivate> d_ptr;
    Q_DECLARE_PRIVATE(QZSidEvent)
    friend class QZSidEventConstData;
    friend class QZSidDocument;
};

Q_DECLARE_METATYPE(QZSidEvent::Event *)

#endif // QZSIDEVENT_H
