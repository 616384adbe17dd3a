#ifndef QZSIDVARIABLE_H
#define QZSIDVARIABLE_H

#include "qtzarvelsid_export.h"
#include "qzsiderror.h"
#include "qzsidwirelayout.h"

#include <QExplicitlySharedDataPointer>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QDataStream;
class QZDevice;
class QZSidVariableConstData;
class QZSidVariablePrivate;

/*
 * One use of a control variable: the shared, immutable record of the data item
 * (name, unit, handle, security levels, ...) plus the live state of this object
 * (value in the subclass, requested polling, security locks, writes under way,
 * last error and the device it is bound to).
 *
 * Threads: a connection, its devices and their variables live on one thread.
 * A variable lives on the thread of its device and connection, and is read,
 * changed and destroyed there only (the records it shares, the CONSTANT
 * properties, may be read from any thread). Nothing of it locks. Each
 * operation checks its caller before anything changes: from another thread a
 * change asserts in a debug build and is refused with a warning otherwise
 * (the value, activity, error and binding stay as they were; a value from the
 * control is not taken), a read is warned of once per object, and binding to
 * a device on another thread is refused.
 *
 * Value flow common to every kind:
 * - Local write (setValue and friends): equal value -> nothing; write-locked ->
 *   error 10 and the changed signal; otherwise clamp, store, emit the stored
 *   signal when the stored value changed, then the changed signal.
 * - Device update (setValueFromDataStream): decode; if different and no write
 *   is under way, store and emit the changed signal; then the updated signal.
 * - Write outcome (setWriteInProgress(false, ok) for the last open write):
 *   success confirms the current value, failure rolls it back.
 * - valueReceived: false until the first value read from the control is
 *   taken, so a view can tell the initial value from a real one. It goes
 *   back to false when the object is bound to another device or connection
 *   and when the read lock hides the value.
 *
 * Each kind emits the generic signals (valueChanged, valueStored, valueUpdated)
 * together with its typed ones; the generic signal's receivers always run
 * before the receivers of the typed signal.
 *
 * For protocol clients:
 * - getTypeIdentifier(), getValueToDataStream(): what a write sends after the
 *   handle.
 * - getWireLayout(): how many bytes a value takes in a read reply.
 * - setValueFromDataStream(): consumes one value. Returns true when a value of
 *   the expected layout was read and applied. On false the variable keeps its
 *   value, emits no value signal and carries error code 3 (Read wrong response)
 *   with a message saying why; do not clear that error for this reply. If the
 *   layout is supported and the stream status is still Ok, exactly one value
 *   was consumed (the reply stays aligned); otherwise (unsupported layout, or
 *   the data ended: status ReadPastEnd) nothing after it can be trusted.
 * - setError(), clearError(), setWriteInProgress(): outcomes of requests.
 */
class QTZARVELSID_EXPORT QZSidVariable : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ getName CONSTANT)
    Q_PROPERTY(QString unit READ getUnit CONSTANT)
    Q_PROPERTY(QString description READ getDescription CONSTANT)
    Q_PROPERTY(quint32 pellexHandle READ getPellexHandle CONSTANT)
    Q_PROPERTY(int readSecurityLevel READ getReadSecurityLevel CONSTANT)
    Q_PROPERTY(int writeSecurityLevel READ getWriteSecurityLevel CONSTANT)
    Q_PROPERTY(AccessType accessType READ getAccessType CONSTANT)
    Q_PROPERTY(bool valid READ getValid CONSTANT)
    Q_PROPERTY(QVariant value READ getValueAsQVariant WRITE setValueFromQVariant RESET resetValue NOTIFY valueChanged)
    Q_PROPERTY(bool active READ getActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool readSecurityLock READ getReadSecurityLock NOTIFY readSecurityLockChanged)
    Q_PROPERTY(bool writeSecurityLock READ getWriteSecurityLock NOTIFY writeSecurityLockChanged)
    Q_PROPERTY(bool writeInProgress READ getWriteInProgress NOTIFY writeInProgressChanged)
    Q_PROPERTY(int errorCode READ getErrorCode NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(QString errorSource READ getErrorSource NOTIFY errorChanged)
    Q_PROPERTY(bool valueReceived READ getValueReceived NOTIFY valueReceivedChanged REVISION(1, 1))

public:
    enum AccessType : int {
        ReadOnly = 0,
        ReadWrite = 1,
        DeviceOnlyWrite = 2,
        HiddenWrite = 3,
        HiddenRead = 4,
        Unknown = 5
    };
    Q_ENUM(AccessType)

    ~QZSidVariable() override;

    // Record fields.
    QString getName() const;
    QString getUnit() const;
    QString getDescription() const;
    quint32 getPellexHandle() const;
    int getReadSecurityLevel() const;
    int getWriteSecurityLevel() const;
    AccessType getAccessType() const;
    bool getValid() const;

    // The shared record behind this object.
    QExplicitlySharedDataPointer<QZSidVariableConstData> getConstData() const;

    // Effective activity: requested, valid and not read-locked. The protocol
    // client polls the variable while this is true.
    bool getActive() const;
    void setActive(bool active);

    bool getReadSecurityLock() const;
    bool getWriteSecurityLock() const;

    // True while writes sent to the control are unanswered.
    bool getWriteInProgress() const;
    // true: a write starts (second argument unused). false: one ends with the
    // given success flag; the last one confirms or rolls back the value.
    void setWriteInProgress(bool inProgress, bool success);

    // True once a value read from the control has been taken (see above).
    bool getValueReceived() const;

    QZSidError getError() const;
    // Whether an error is recorded; unlike getError(), copies nothing.
    bool hasError() const;
    // Stores the error and always emits errorChanged().
    void setError(const QZSidError &error);
    // Clears the error when code is 0 or equals the current code.
    Q_INVOKABLE void clearError(QZSidError::ErrorCode code = QZSidError::NoError);

    QZDevice *getDevice() const;
    // Binds the object to a device: its locks then follow the security level of
    // the device's current connection. Rebinding or unbinding clears the error.
    void setDevice(QZDevice *device);

    static QString accessTypeToString(AccessType accessType);
    static AccessType stringToAccessType(const QString &text);
    static AccessType stringToAccessType(QStringView text);

    // The wire type code of the value (0 for an unsupported size or precision).
    virtual quint8 getTypeIdentifier() const = 0;
    virtual QVariant getValueAsQVariant() const = 0;
    virtual void setValueFromQVariant(const QVariant &value) = 0;
    // Appends the current value in wire form (for writes).
    virtual void getValueToDataStream(QDataStream &stream) const = 0;
    // Consumes one value in wire form (from a read reply); see the class
    // comment for the result.
    virtual bool setValueFromDataStream(QDataStream &stream) = 0;
    virtual void resetValue() = 0;
    QString toString() const;
    Q_INVOKABLE virtual QString toFormattedString(const QString &format = QString()) const = 0;
    // The layout of one value of this variable in a read reply.
    virtual QZSidWireLayout getWireLayout() const = 0;
    // Takes one value read from the control straight from the reply's bytes:
    // data holds the size bytes of one value of getWireLayout(). The result
    // and the signals are those of setValueFromDataStream(). The base reads
    // the bytes through setValueFromDataStream(); a kind may decode them in
    // place instead.
    virtual bool setValueFromBytes(const char *data, qsizetype size);

Q_SIGNALS:
    void valueChanged();
    void valueUpdated();
    void valueStored(QZSidVariable *variable);
    void activeChanged(QZSidVariable *variable);
    void readSecurityLockChanged();
    void writeSecurityLockChanged();
    void writeInProgressChanged();
    void errorChanged();
    Q_REVISION(1, 1) void valueReceivedChanged();

protected:
    // Called with the success of the last answered write when no write is left
    // under way. The base does nothing.
    virtual void writeProgressDone(bool success);
    // Sets the value to the kind's empty value without a write, emitting the
    // changed signal if it was not empty.
    virtual void clearValueWithNoStore() = 0;

    explicit QZSidVariable(QObject *parent = nullptr);
    QZSidVariable(const QString &name, QObject *parent);
    QZSidVariable(const QExplicitlySharedDataPointer<QZSidVariableConstData> &data, QObject *parent);
    // For the kinds: the object's state lives in dd, a private derived from
    // the variable's own, which the object owns from here on.
    QZSidVariable(QZSidVariablePrivate &dd, QObject *parent);

    // The object's state (the kind's private); it hides QObject's own.
    const std::unique_ptr<QZSidVariablePrivate> d_ptr;

    // Notes a move to another thread (QEvent::ThreadChange) for the thread check.
    bool event(QEvent *event) override;

    // Records a value that could not be decoded (error code 3) and returns false.
    bool rejectReadValue(const QString &reason);
    // A value read from the control has been taken: sets valueReceived. The
    // kinds call it after the value's changed signal, before the updated one.
    void noteValueReceived();
    // Shared step of the local writes: true when the write is refused because
    // of the write lock (error 10 is then set).
    bool refuseLockedWrite();

private Q_SLOTS:
    void onDeviceConnectionAboutToChange();
    void onDeviceConnectionChanged();
    void onConnectionStateChanged();
    void onSecurityLevelChanged(int from);

private:
    int getErrorCode() const;
    QString getErrorMessage() const;
    QString getErrorSource() const;

    Q_DECLARE_PRIVATE(QZSidVariable)
    friend class QZSidVariablePrivate;
};

#endif // QZSIDVARIABLE_H
