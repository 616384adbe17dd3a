#ifndef QZSIDFUNCTIONTYPE_H
#define QZSIDFUNCTIONTYPE_H

#include "qtzarvelsid_export.h"
#include "qzsiderror.h"

#include <QExplicitlySharedDataPointer>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QZSidFunctionTypeConstData;
class QZSidFunctionTypePrivate;
class QZSidVariable;

/*
 * A control function: invoked by writing its invoke value to its invoke data
 * item, running while that item reads true. Owns a variable object for the
 * item (made by the item record's factory, so of the item's kind); the QML
 * layer binds that item to its device like any variable.
 */
class QTZARVELSID_EXPORT QZSidFunctionType : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ getName CONSTANT)
    Q_PROPERTY(QVariant invokeValue READ getInvokeValue CONSTANT)
    Q_PROPERTY(QZSidVariable *invokeDataItem READ getInvokeDataItem CONSTANT)
    Q_PROPERTY(int readSecurityLevel READ getReadSecurityLevel CONSTANT)
    Q_PROPERTY(int writeSecurityLevel READ getWriteSecurityLevel CONSTANT)
    Q_PROPERTY(uint pellexHandle READ getPellexHandle CONSTANT)
    Q_PROPERTY(bool active READ getActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(QString errorSource READ getErrorSource NOTIFY errorChanged)
    Q_PROPERTY(quint16 errorCode READ getErrorCode NOTIFY errorChanged)
    Q_PROPERTY(bool readSecurityLock READ getReadSecurityLock NOTIFY functionReadSecurityLockChanged)
    Q_PROPERTY(bool writeSecurityLock READ getWriteSecurityLock NOTIFY functionWriteSecurityLockChanged)
    Q_PROPERTY(bool isRunning READ getIsRunning NOTIFY isRunningChanged)

public:
    explicit QZSidFunctionType(QObject *parent = nullptr);
    QZSidFunctionType(const QString &name, QObject *parent = nullptr);
    ~QZSidFunctionType() override;

    QString getName() const;
    QVariant getInvokeValue() const;
    QZSidVariable *getInvokeDataItem() const;
    // The invoke data item's levels and handle; 0 without an item.
    int getReadSecurityLevel() const;
    int getWriteSecurityLevel() const;
    uint getPellexHandle() const;
    bool getValid() const;
    bool getActive() const;
    void setActive(bool active);
    // The invoke data item's locks; true without an item.
    bool getReadSecurityLock() const;
    bool getWriteSecurityLock() const;
    bool getIsRunning() const;
    QZSidError getError() const;

    // Writes the invoke value. False when there is no invoke data item, the
    // function is running already, or the item is write-locked (the item then
    // carries error 10).
    Q_INVOKABLE bool startFunction();

    virtual QString toString() const;

Q_SIGNALS:
    void isRunningChanged();
    void activeChanged(QZSidFunctionType *function);
    void errorChanged();
    void functionReadSecurityLockChanged();
    void functionWriteSecurityLockChanged();

protected:
    QZSidFunctionType(const QExplicitlySharedDataPointer<QZSidFunctionTypeConstData> &data, QObject *parent);

private Q_SLOTS:
    void onInvokeDataItemValueChanged(QZSidVariable *item);

private:
    quint16 getErrorCode() const;
    QString getErrorMessage() const;
    QString getErrorSource() const;

    const std::unique_ptr<QZSidFunctionTypePrivate> d_ptr;
    Q_DECLARE_PRIVATE(QZSidFunctionType)
    friend class QZSidFunctionTypeConstData;
};

#endif // QZSIDFUNCTIONTYPE_H
