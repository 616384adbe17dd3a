#ifndef QZPXREPLYVALUE_P_H
#define QZPXREPLYVALUE_P_H

// Internal to the protocol library, in its own namespace: not installed.

#include "qzpellexerror.h"
#include "qzsiderror.h"
#include "qzsidwirelayout.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QString>

class QZSidVariable;

namespace QZPellexInternal {

namespace QZPXReplyValue {

// What became of one value read from a reply.
enum class Outcome {
    Taken,    // the variable took it, or there is no variable: read past
    Rejected, // the variable refused it and carries its own error
    Missing,  // the layout cannot be sized or the reply ends first
};

// Reads a reply's arguments straight from its bytes: those of the stream's
// device when it is a QBuffer (the engine's case), otherwise the rest of the
// device read at once. Each value is located in the bytes by its layout and
// handed to its variable as exactly those bytes, so a variable that misreads
// its value cannot shift the values behind it. When the cursor is done, a
// QBuffer stands at the cursor's position.
class ReplyCursor
{
public:
    explicit ReplyCursor(QDataStream &stream);
    ~ReplyCursor();
    ReplyCursor(const ReplyCursor &) = delete;
    ReplyCursor &operator=(const ReplyCursor &) = delete;

    // False at the end of the reply.
    bool takeByte(quint8 *byte);
    // Hands the value at the position to the variable (none: the value is
    // passed over) and moves behind it. On Missing the position stays.
    Outcome takeValue(const QZSidWireLayout &layout, QZSidVariable *variable);

private:
    QBuffer *m_device = nullptr;
    QByteArray m_ownBytes;
    const char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_position = 0;
};

// The length of the value of the given layout at the start of data, or -1
// when the layout cannot be sized or the data ends first.
qsizetype valueLength(const char *data, qsizetype size, const QZSidWireLayout &layout);

// Whether data can be the whole of an identifier text: it holds no 0 byte,
// or its first 0 byte is its last.
bool textFits(const char *data, qsizetype size);

// Latin-1 text up to a 0 byte or the end of the reply.
QString readText(QDataStream &stream);

// Every byte left in the reply.
QByteArray readRest(QDataStream &stream);

// A value read and taken: the subject (a variable or an event list) drops the
// errors earlier reads left.
template <typename Subject>
void clearReadErrors(Subject *subject)
{
    if (!subject->hasError())
        return; // the usual case, at the cost of one look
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
