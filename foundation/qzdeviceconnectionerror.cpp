/*
 * Puts the connection's code table on top of the base error. The constructors cast the code to the
 * base enum, which merely carries the number, and the two that take a code without a message then
 * replace the text the base wrote. That works only inside the constructor, while no copy shares
 * the record yet.
 */
#include "qzdeviceconnectionerror.h"

#include <QObject>

QZDeviceConnectionError::QZDeviceConnectionError() = default;

QZDeviceConnectionError::QZDeviceConnectionError(ErrorCode code, const QString &message,
                                                 const QString &source)
    : QZError(QZError::ErrorCode(code), message, source)
{
}

QZDeviceConnectionError::QZDeviceConnectionError(ErrorCode code, const QString &source)
    : QZError(QZError::ErrorCode(code), source)
{
    // The base constructor has already run its own table, so code 8 reads "Unknown error 8" up to
    // here and "TCP error" afterwards.
    updateMessageFromCode();
}

QZDeviceConnectionError::QZDeviceConnectionError(ErrorCode code, const QZError &internalError,
                                                 const QString &source)
    : QZError(QZError::ErrorCode(code), internalError, source)
{
    // Sets this level's text only; getMessage() still prefers a non-empty text from internalError,
    // and getFullTraceMessage() shows both.
    updateMessageFromCode();
}

// Needs no table: the base stores code 1 with an empty message, which lets the wrapped error's
// text show through.
QZDeviceConnectionError::QZDeviceConnectionError(const QZError &internalError,
                                                 const QString &source)
    : QZError(internalError, source)
{
}

QZDeviceConnectionError::QZDeviceConnectionError(const QZDeviceConnectionError &other) = default;

QZDeviceConnectionError &
QZDeviceConnectionError::operator=(const QZDeviceConnectionError &other) = default;

QZDeviceConnectionError::~QZDeviceConnectionError() = default;

QZDeviceConnectionError::ErrorCode QZDeviceConnectionError::getCode() const
{
    // Without a record the raw code is 0, which reads as NoError.
    return ErrorCode(rawCode());
}

void QZDeviceConnectionError::updateMessageFromCode()
{
    if (!hasRecord())
        return;
    switch (rawCode()) {
    case WrongApplicationId:
        setOwnMessage(QObject::tr("Wrong Application ID"));
        break;
    case WrongControlId:
        setOwnMessage(QObject::tr("Wrong Control ID"));
        break;
    case RequestTimedOut:
        setOwnMessage(QObject::tr("Request timed out"));
        break;
    case TcpSessionTerminated:
        setOwnMessage(QObject::tr("TCP session terminated"));
        break;
    case ConnectionRequestTimedOut:
        setOwnMessage(QObject::tr("Connection request timed out"));
        break;
    case TcpError:
        setOwnMessage(QObject::tr("TCP error"));
        break;
    case InterfaceDefinitionFailed:
        setOwnMessage(QObject::tr("Failed to get interface definition. Restart GUI application"));
        break;
    default:
        setOwnMessage(unknownCodeMessage(rawCode()));
        break;
    }
}
