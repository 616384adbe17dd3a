#ifndef QZSIDERROR_H
#define QZSIDERROR_H

#include "qtzarvelsid_export.h"
#include "qzerror.h"

// The error a variable, function or event object carries when reading or
// writing its value fails, or when a local write is refused.
class QTZARVELSID_EXPORT QZSidError : public QZError
{
public:
    enum ErrorCode : quint16 {
        NoError = 0,
        WrappedError = 1,
        ReadValueFailed = 2,
        ReadWrongResponse = 3,
        ReadValueTimeout = 4,
        ReadMultipleValuesTimeout = 5,
        ReadMultipleValuesFailed = 6,
        WriteValueFailed = 7,
        WriteValueTimedOut = 9,
        WriteSecurityLockout = 10
    };

    QZSidError();
    QZSidError(ErrorCode code, const QString &message, const QString &source);
    QZSidError(ErrorCode code, const QString &source);
    QZSidError(ErrorCode code, const QZError &internalError, const QString &source);
    QZSidError(const QZError &internalError, const QString &source);
    QZSidError(const QZSidError &other);
    QZSidError &operator=(const QZSidError &other);
    ~QZSidError() override;

    ErrorCode getCode() const;

private:
    void updateMessageFromCode();
};

Q_DECLARE_METATYPE(QZSidError)

#endif // QZSIDERROR_H
