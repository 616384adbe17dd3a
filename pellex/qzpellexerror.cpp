/*
 * Gives errors of this module a readable message on top of QZError, which holds the code, message
 * and source. Constructors that take a code but no message fill in the text through
 * updateMessageFromCode(); the others leave the message to the base class.
 */
#include "qzpellexerror.h"

#include <QObject>

QZPellexError::QZPellexError() = default;

// The code travels through the base enumeration by cast, and getCode() casts it back.
QZPellexError::QZPellexError(ErrorCode code, const QString &message, const QString &source)
    : QZError(QZError::ErrorCode(code), message, source)
{
}

QZPellexError::QZPellexError(ErrorCode code, const QString &source)
    : QZError(QZError::ErrorCode(code), source)
{
    updateMessageFromCode();
}

QZPellexError::QZPellexError(ErrorCode code, const QZError &internalError, const QString &source)
    : QZError(QZError::ErrorCode(code), internalError, source)
{
    // Runs after the base constructor, since it needs the code stored there.
    updateMessageFromCode();
}

QZPellexError::QZPellexError(const QZError &internalError, const QString &source)
    : QZError(internalError, source)
{
}

QZPellexError::QZPellexError(const QZPellexError &other) = default;

QZPellexError &QZPellexError::operator=(const QZPellexError &other) = default;

QZPellexError::~QZPellexError() = default;

QZPellexError::ErrorCode QZPellexError::getCode() const
{
    // The cast does not check the number, so the result may match no enumerator; a switch over it
    // needs a default.
    return ErrorCode(rawCode());
}

void QZPellexError::updateMessageFromCode()
{
    // Without a record there is nothing to hold a message.
    if (!hasRecord())
        return;
    const quint16 code = rawCode();
    switch (code) {
    // The text is translated once, at construction, so a later language change does not alter it.
    // The literals are also lookup keys in the QObject context: rewording one loses its
    // translation.
    case SendRequestFailed: setOwnMessage(QObject::tr("Send request failed")); break;
    case UnrecognizedHandle: setOwnMessage(QObject::tr("Unrecognized handle")); break;
    case ValueOutOfRange: setOwnMessage(QObject::tr("Value out of range")); break;
    case OutOfBounds: setOwnMessage(QObject::tr("Out of bounds")); break;
    case ChangeTooLarge: setOwnMessage(QObject::tr("Change too large")); break;
    case ConfigureLockout: setOwnMessage(QObject::tr("Configure lockout")); break;
    case TypeMismatch: setOwnMessage(QObject::tr("Type mismatch")); break;
    case MonitorValue: setOwnMessage(QObject::tr("Monitor value")); break;
    case SecurityLockout: setOwnMessage(QObject::tr("Security lockout")); break;
    case UnsupportedFunction: setOwnMessage(QObject::tr("Unsupported function")); break;
    case LoginFailure: setOwnMessage(QObject::tr("Login failure or unsupported credentials")); break;
    case LoginExpired: setOwnMessage(QObject::tr("Login failure, expired account")); break;
    // The misspelling is the text users and peers have always seen.
    case LoginInvalidLevel: setOwnMessage(QObject::tr("Login failure, inavlid level")); break;
    case ResultNotKnown: setOwnMessage(QObject::tr("Request result not known")); break;
    // Codes with no case still get a text, built from the number.
    default: setOwnMessage(unknownCodeMessage(code)); break;
    }
}
