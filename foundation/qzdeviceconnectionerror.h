/*
 * Adds typed codes to QZError but no data: code, texts and wrapped error stay in the shared
 * record, so copying a value into a plain QZError loses only the enum type.
 */
#ifndef QZDEVICECONNECTIONERROR_H
#define QZDEVICECONNECTIONERROR_H

#include "qtzarvel_export.h"
#include "qzerror.h"

// The error of a device connection: link, identifier and download failures.
class QTZARVEL_EXPORT QZDeviceConnectionError : public QZError
{
public:
    // 0 and 1 must match the base enum, whose own code treats 1 as a plain wrapper; the
    // connection's codes start at 2.
    enum ErrorCode : quint16 {
        NoError = 0,
        WrappedError = 1,
        WrongApplicationId = 2,
        WrongControlId = 3,
        RequestTimedOut = 4,
        TcpSessionTerminated = 5,
        ConnectionRequestTimedOut = 6,
        SendFailed = 7,
        TcpError = 8,
        InterfaceDefinitionFailed = 9
    };

    QZDeviceConnectionError();
    QZDeviceConnectionError(ErrorCode code, const QString &message, const QString &source);
    QZDeviceConnectionError(ErrorCode code, const QString &source);
    QZDeviceConnectionError(ErrorCode code, const QZError &internalError, const QString &source);
    QZDeviceConnectionError(const QZError &internalError, const QString &source);
    QZDeviceConnectionError(const QZDeviceConnectionError &other);
    QZDeviceConnectionError &operator=(const QZDeviceConnectionError &other);
    ~QZDeviceConnectionError() override;

    ErrorCode getCode() const;

private:
    // Hides the base method of the same name, which is not virtual, so the constructors here must
    // call it themselves.
    void updateMessageFromCode();
};

Q_DECLARE_METATYPE(QZDeviceConnectionError)

#endif // QZDEVICECONNECTIONERROR_H
