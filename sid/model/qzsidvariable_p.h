#ifndef QZSIDVARIABLE_P_H
#define QZSIDVARIABLE_P_H

#include "qzsidbitvector.h"
#include "qzsidfloat.h"
#include "qzsidstring.h"
#include "qzsidvariable.h"
#include "qzsidvariableconstdata.h"
#include "qzsidzgtime.h"

#include <qzdevice.h>
#include <qzfollower.h>
#include <qzthreadaffinity_p.h>

#include <atomic>

#include <QByteArray>
#include <QString>

/*
 * The live state of a variable object, held by the object; each kind's
 * private derives from this one and adds the value and the value the control
 * last confirmed (a failed write goes back to it). The integer kinds' private
 * is with their template (qzsidintegerkind_p.h).
 *
 * A panel holds thousands of these: the fields are ordered so that the
 * flags and the write count end the base and a kind's values fill the space
 * after them.
 */
class QZSidVariableWatcher;

class QZSidVariablePrivate : public QZFollower
{
    Q_DECLARE_PUBLIC(QZSidVariable)

public:
    // A null record is replaced by an empty one of the base kind.
    explicit QZSidVariablePrivate(const QExplicitlySharedDataPointer<QZSidVariableConstData> &record);
    QZSidVariablePrivate(const QZSidVariablePrivate &) = delete;
    QZSidVariablePrivate &operator=(const QZSidVariablePrivate &) = delete;
    virtual ~QZSidVariablePrivate();

    static QZSidVariablePrivate *get(QZSidVariable *variable) { return variable->d_func(); }

    // Effective activity: requested, valid and not read-locked.
    bool effectiveActive() const { return active && valid && !readSecurityLock; }

    // The bound device: the one the device link follows, null once it is gone
    // (the link follows the device's connection then, until its next level
    // change).
    QZDevice *boundDevice() const { return deviceLink.followedDevice(); }

    // The device's connection when the device relays its variables.
    QZDeviceConnection *relayConnection() const;
    // activeChanged(), then the same to a relaying device's connection.
    void announceActive();
    // valueStored(), then the same to a relaying device's connection; the
    // kind emits its typed stored signal after this.
    void announceStored();
    // Clears valueReceived: the value shown is no longer one the control sent.
    void forgetValueReceived();

    // The device's and its connection's changes, through the links.
    void followedObjectChanged(Change change, int from) override;

    // The one-thread rule (qzthreadaffinity_p.h), checked at the top of every
    // operation before anything changes: false (after the debug assertion or
    // the warning) when the caller is on another thread; the operation then
    // returns at once.
    bool onOwnThread(const char *operation) const { return affinity.check(q_ptr, operation); }
    // The same for a read: warned of once per object.
    void checkRead(const char *operation) const { affinity.checkRead(q_ptr, operation, &readWarned); }

    QZSidVariable *q_ptr = nullptr;
    QExplicitlySharedDataPointer<QZSidVariableConstData> data;
    QZSidError error;
    // Bound: the device, which passes on its connection's changes too. Calls
    // through it take the place of signal connections per variable.
    QZFollowerLink deviceLink{this};
    // Told when this object goes: the read list of the connection that polls
    // it (qzsidvariablewatcher_p.h).
    QZSidVariableWatcher *watcher = nullptr;
    quint16 writeInProgress = 0;
    // The record's validity, kept beside the flags: activity is asked for
    // often, and the record is elsewhere in memory.
    bool valid : 1;
    bool active : 1;
    bool readSecurityLock : 1;
    bool writeSecurityLock : 1;
    bool valueReceived : 1;
    // A read from another thread was warned of.
    mutable std::atomic<bool> readWarned{false};
    // The thread the object lives on; with the flags before it, it fills
    // the word after the watcher.
    QZThreadAffinity affinity;
};

class QZSidFloatPrivate : public QZSidVariablePrivate
{
public:
    using QZSidVariablePrivate::QZSidVariablePrivate;

    // Kept as a double whatever the wire precision.
    double confirmedValue = 0.0;
    double value = 0.0;
};

class QZSidStringPrivate : public QZSidVariablePrivate
{
public:
    using QZSidVariablePrivate::QZSidVariablePrivate;

    QString confirmedValue;
    QString value;
};

class QZSidZgTimePrivate : public QZSidVariablePrivate
{
public:
    using QZSidVariablePrivate::QZSidVariablePrivate;

    quint32 confirmedSeconds = 0;
    quint32 confirmedUSeconds = 0;
    quint32 seconds = 0;
    quint32 useconds = 0;
};

class QZSidBitVectorPrivate : public QZSidVariablePrivate
{
public:
    // record is a bit-vector record: the confirmed value starts as the
    // record's byte count of zero bytes.
    explicit QZSidBitVectorPrivate(const QExplicitlySharedDataPointer<QZSidVariableConstData> &record);

    QByteArray confirmedBits;
    QByteArray bits;
};

#endif // QZSIDVARIABLE_P_H
