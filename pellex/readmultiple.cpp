/*
 * Reads many variables in one exchange. Taking the list snapshots each variable's handle and wire
 * layout into an entry; the handles are sent in entry order, and the reply is walked in that same
 * order. Variables may vanish at any point: their entry then loses its pointer but keeps its
 * place, so the later values still line up. Failures of single values are recorded on their
 * variables, apart from the result of the exchange as a whole.
 */
#include "readmultiple.h"

#include "qzpxreplyvalue_p.h"
#include "qzsidvariable.h"

#include <QDataStream>
#include <QVarLengthArray>
#include <QtEndian>

namespace QZPellexInternal {

ReadMultiple::ReadMultiple(const QList<QZSidVariable *> *variables, int timeout)
    : Request(timeout)
{
    takeVariables(variables);
}

ReadMultiple::~ReadMultiple()
{
    unwatchEntries();
}

void ReadMultiple::unwatchEntries()
{
    // Only the variables this request watches: another watcher's may be gone
    // without this request having heard of it.
    for (Entry &entry : m_entries) {
        if (entry.watched && entry.variable)
            unwatch(entry.variable);
        entry.watched = false;
    }
}

// Cancelling comes first, while the entries still describe the earlier list. The old result code
// and protocol error are then reset, so that the next exchange does not start with the outcome of
// the last one.
void ReadMultiple::reuse(const QList<QZSidVariable *> *variables, int timeout)
{
    cancel();
    m_timeout = timeout;
    m_resultCode = NoResult;
    if (m_protocolError.getCode() != QZPellexError::NoError)
        m_protocolError = QZPellexError();
    takeVariables(variables);
}

void ReadMultiple::takeVariables(const QList<QZSidVariable *> *variables)
{
    // The old watches must end before the entries are overwritten, since the entries hold the only
    // record of which variables were watched.
    unwatchEntries();
    if (!variables) {
        m_entries.clear();
        return;
    }
    // Entries are overwritten in place: a reused request keeps its storage.
    m_entries.resize(variables->size());
    Entry *entry = m_entries.data();
    for (QZSidVariable *variable : *variables) {
        if (!variable)
            continue;
        entry->variable = variable;
        entry->handle = variable->getPellexHandle();
        entry->layout = variable->getWireLayout();
        // The flag lets unwatchEntries() end just the watches begun here.
        entry->watched = watchIfUnwatched(variable);
        ++entry;
    }
    // Null list items are skipped, so a list of 5 with 2 nulls ends as 3 entries, and the surplus
    // at the tail is cut off.
    m_entries.resize(entry - m_entries.constData());
}

void ReadMultiple::variableGone(QZSidVariable *variable)
{
    forgetVariable(variable);
}

// The loop runs to the end because a variable may be listed more than once. Handle and layout stay
// in the entry, so its value can still be sized and passed over.
void ReadMultiple::forgetVariable(QZSidVariable *variable)
{
    // In place, without a detach: a reply may be read through the entries
    // while one of its values makes a variable go.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).variable == variable)
            m_entries.data()[i].variable = nullptr;
    }
}

// An entry whose variable is gone still sends its handle, which keeps request and reply in step.
// Three entries give 12 bytes; up to 32 handles fit in the array's own storage.
void ReadMultiple::WriteRequestArguments(QDataStream &stream)
{
    // The handles, big-endian, in one write.
    QVarLengthArray<char, 4 * 32> handles(4 * m_entries.size());
    char *out = handles.data();
    for (const Entry &entry : std::as_const(m_entries)) {
        qToBigEndian(entry.handle, out);
        out += 4;
    }
    stream.writeRawData(handles.constData(), int(handles.size()));
}

// Each entry has a status byte, and a value follows only when that status is 0. With fixed layouts
// of 4 and 2 bytes, a reply of status 0, four value bytes and status 1 is complete at 6 bytes: the
// second entry failed and brings no value.
void ReadMultiple::ReadReplyArguments(QDataStream &stream)
{
    QZPXReplyValue::ReplyCursor reply(stream);
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        quint8 status = 0;
        bool complete = reply.takeByte(&status);
        QZPXReplyValue::Outcome outcome = QZPXReplyValue::Outcome::Taken;
        if (complete && status == 0) {
            outcome = reply.takeValue(entry.layout, entry.variable);
            complete = outcome != QZPXReplyValue::Outcome::Missing;
        }
        if (!complete) {
            // Nothing from here on can be placed: fail every remaining entry.
            const QZPellexError cause(QZPellexError::ResultNotKnown,
                                      entry.layout.isSupported()
                                              ? tr("Reply ended before this value")
                                              : tr("Value layout not supported"),
                                      QStringLiteral(""));
            for (int j = i; j < m_entries.size(); ++j) {
                if (QZSidVariable *variable = m_entries.at(j).variable)
                    variable->setError(QZSidError(QZSidError::ReadValueFailed, cause, QStringLiteral("")));
            }
            break;
        }
        // The pointer is read again after the value was handed over, because setting a value can
        // make this very variable go.
        QZSidVariable *variable = entry.variable;
        if (!variable)
            continue;
        if (status == 0) {
            // A rejected value keeps the error its variable set; only a value that was taken
            // clears earlier read errors.
            if (outcome == QZPXReplyValue::Outcome::Taken)
                QZPXReplyValue::clearReadErrors(variable);
            continue;
        }
        QZPellexError::ErrorCode code = QZPellexError::ResultNotKnown;
        if (status == 1)
            code = QZPellexError::UnrecognizedHandle;
        else if (status == SecurityLockoutResult)
            code = QZPellexError::SecurityLockout;
        const QZPellexError cause(code, QStringLiteral(""));
        variable->setError(QZSidError(QZSidError::ReadValueFailed, cause, QStringLiteral("")));
    }
    // The entries carry their own outcome; the exchange itself succeeded.
    stream.resetStatus();
}

// The length can be checked in advance only if every layout can be sized; one unsupported layout
// hides where its value ends.
bool ReadMultiple::judgesReplyLength() const
{
    for (const Entry &entry : m_entries) {
        if (!entry.layout.isSupported())
            return false;
    }
    return true;
}

// Walks the reply as ReadReplyArguments() does, but without touching a variable. The bytes must be
// used up exactly: in the 6-byte example above, a seventh byte or a missing second status makes it
// false.
bool ReadMultiple::argumentsFit(const char *data, qsizetype size) const
{
    qsizetype position = 0;
    for (const Entry &entry : m_entries) {
        if (position >= size)
            return false;
        const quint8 status = quint8(data[position++]);
        if (status != 0)
            continue;
        const qsizetype length = QZPXReplyValue::valueLength(data + position, size - position, entry.layout);
        if (length < 0)
            return false;
        position += length;
    }
    return position == size;
}

// Only errors of the multiple read are cleared on success. A ReadValueFailed set for a single
// value stays, since the exchange can succeed while that value failed.
bool ReadMultiple::interpretResultCode()
{
    const bool ok = applyResultMap({{UnsupportedResult, QZPellexError::UnsupportedFunction}});
    for (const Entry &entry : std::as_const(m_entries)) {
        QZSidVariable *variable = entry.variable;
        if (!variable)
            continue;
        if (ok) {
            if (!variable->hasError())
                continue;
            variable->clearError(QZSidError::ReadMultipleValuesFailed);
            variable->clearError(QZSidError::ReadMultipleValuesTimeout);
        } else {
            variable->setError(QZSidError(QZSidError::ReadMultipleValuesFailed, m_protocolError,
                                          QStringLiteral("")));
        }
    }
    return ok;
}

// The timeout error is put on each variable that still exists before the base class handles the
// timeout.
void ReadMultiple::handleTimeout()
{
    const QZSidError error(QZSidError::ReadMultipleValuesTimeout, tr("Reading Multiple Values timed out."),
                           QStringLiteral(""));
    for (const Entry &entry : std::as_const(m_entries)) {
        if (QZSidVariable *variable = entry.variable)
            variable->setError(error);
    }
    Request::handleTimeout();
}

} // namespace QZPellexInternal
