/*
 * Maps read and write failures onto the general QZError, which stores the code and message.
 * Constructors given a code but no text look the message up after the base is built, while an
 * explicit message or a purely wrapped error is left as the base made it.
 */
#include "qzsiderror.h"

#include <QObject>

QZSidError::QZSidError() = default;

QZSidError::QZSidError(ErrorCode code, const QString &message, const QString &source)
    : QZError(QZError::ErrorCode(code), message, source)
{
}

QZSidError::QZSidError(ErrorCode code, const QString &source)
    : QZError(QZError::ErrorCode(code), source)
{
    updateMessageFromCode();
}

QZSidError::QZSidError(ErrorCode code, const QZError &internalError, const QString &source)
    : QZError(QZError::ErrorCode(code), internalError, source)
{
    updateMessageFromCode();
}

QZSidError::QZSidError(const QZError &internalError, const QString &source)
    : QZError(internalError, source)
{
}

QZSidError::QZSidError(const QZSidError &other) = default;

QZSidError &QZSidError::operator=(const QZSidError &other) = default;

QZSidError::~QZSidError() = default;

QZSidError::ErrorCode QZSidError::getCode() const
{
    // The base keeps a plain number, so the result may be a value that has no enumerator here.
    return ErrorCode(rawCode());
}

void QZSidError::updateMessageFromCode()
{
    // Without a record there is no place to put a message.
    if (!hasRecord())
        return;
    switch (rawCode()) {
    case ReadValueFailed:
        setOwnMessage(QObject::tr("Read value failed"));
        break;
    case ReadWrongResponse:
        setOwnMessage(QObject::tr("Read wrong response"));
        break;
    case ReadValueTimeout:
        setOwnMessage(QObject::tr("Read value timeout"));
        break;
    case ReadMultipleValuesTimeout:
        setOwnMessage(QObject::tr("Read multiple values timeout"));
        break;
    case ReadMultipleValuesFailed:
        setOwnMessage(QObject::tr("Read multiple values failed"));
        break;
    case WriteValueFailed:
        setOwnMessage(QObject::tr("Write value failed"));
        break;
    case WriteValueTimedOut:
        setOwnMessage(QObject::tr("Write value timed out"));
        break;
    case WriteSecurityLockout:
        setOwnMessage(QObject::tr("Write security lockout"));
        break;
    // Codes without a case of their own, such as WrappedError or the unused number 8, get the
    // base's text for unknown codes.
    default:
        setOwnMessage(unknownCodeMessage(rawCode()));
        break;
    }
}
