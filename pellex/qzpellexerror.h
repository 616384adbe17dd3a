#ifndef QZPELLEXERROR_H
#define QZPELLEXERROR_H

#include "qtzarvelpellex_export.h"
#include "qzerror.h"

// The protocol's error value: what a failed request's result code means.
class QTZARVELPELLEX_EXPORT QZPellexError : public QZError
{
public:
    enum ErrorCode : quint16 {
        NoError = 0,
        WrappedError = 1,
        SendRequestFailed = 2,
        UnrecognizedHandle = 3,
        UnknownName = 4,
        ValueOutOfRange = 5,
        OutOfBounds = 6,
        ChangeTooLarge = 7,
        ConfigureLockout = 8,
        TypeMismatch = 9,
        MonitorValue = 10,
        SecurityLockout = 11,
        UnsupportedFunction = 12,
        LoginFailure = 13,
        LoginExpired = 14,
        LoginInvalidLevel = 15,
        ResultNotKnown = 16
    };

    QZPellexError();
    // Explicit message, no code table.
    QZPellexError(ErrorCode code, const QString &message, const QString &source);
    // Message from the code table.
    QZPellexError(ErrorCode code, const QString &source);
    QZPellexError(ErrorCode code, const QZError &internalError, const QString &source);
    // Plain wrapper: code 1, empty message.
    QZPellexError(const QZError &internalError, const QString &source);
    QZPellexError(const QZPellexError &other);
    QZPellexError &operator=(const QZPellexError &other);
    ~QZPellexError() override;

    ErrorCode getCode() const;

private:
    void updateMessageFromCode();
};

Q_DECLARE_METATYPE(QZPellexError)

#endif // QZPELLEXERROR_H
