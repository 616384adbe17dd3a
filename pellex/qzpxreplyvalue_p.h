#ifndef QZPXREPLYVALUE_P_H
#define QZPXREPLYVALUE_P_H

// Internal to the protocol library, in its own namespace: not installed.

#include "qzpellexerror.h"
#include "qzsiderror.h"
#include "qzsidwirelayout.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>

class QZSidVariable;

namespace QZPellexInternal {

namespace QZPXReplyValue {

// Takes the bytes of one value of the given layout from a reply stream.
// False when the layout cannot be sized or the reply ends first; the stream
// is then not aligned on a value any more.
bool take(QDataStream &stream, const QZSidWireLayout &layout, QByteArray *bytes);

// The length of the value of the given layout at the start of data, or -1
// when the layout cannot be sized or the data ends first.
qsizetype valueLength(const char *data, qsizetype size, const QZSidWireLayout &layout);

// Whether data can be the whole of an identifier text: it holds no 0 byte,
// or its first 0 byte is its last.
bool textFits(const char *data, qsizetype size);

// Hands one value's bytes to the variable on a stream of its own, so a
// variable that misreads its value cannot shift the values behind it.
// Returns the variable's verdict.
bool apply(QZSidVariable *variable, const QByteArray &bytes, int streamVersion);

// Latin-1 text up to a 0 byte or the end of the reply.
QString readText(QDataStream &stream);

// Every byte left in the reply.
QByteArray readRest(QDataStream &stream);

// A value read and taken: the subject (a variable or an event list) drops the
// errors earlier reads left.
template <typename Subject>
void clearReadErrors(Subject *subject)
{
    subject->clearError(QZSidError::ReadValueFailed);
    subject->clearError(QZSidError::ReadValueTimeout);
    subject->clearError(QZSidError::ReadWrongResponse);
}

// The outcome of a read of one subject (none when it is gone): a failure
// records the protocol cause, a success with its value taken clears.
template <typename Subject>
void recordRead(Subject *subject, bool ok, bool valueTaken, const QZPellexError &cause)
{
    if (!subject)
        return;
    if (!ok)
        subject->setError(QZSidError(QZSidError::ReadValueFailed, cause, QStringLiteral("")));
    else if (valueTaken)
        clearReadErrors(subject);
}

} // namespace QZPXReplyValue

} // namespace QZPellexInternal

#endif // QZPXREPLYVALUE_P_H
