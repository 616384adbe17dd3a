/*
 * Represents an error as a pointer to a shared record that can hold a further error, which makes a
 * chain from the outermost level inwards. The constructors fill the record, finishing with the
 * code table where no message was given, and copies then share it. Readers take a null pointer as
 * "no error". Of the text readers, getMessage() keeps the last non-empty text of the chain, while
 * the other two join all of them.
 */
#include "qzerror.h"
#include "qzerror_p.h"

#include <QObject>

namespace {

// Joins the non-empty texts of the chain, outermost first. Walks the chain in
// a loop, so a long chain cannot exhaust the stack.
template<typename Field>
QString joinChain(const QZErrorData *level, Field field, const QString &separator)
{
    // Skipping empty texts avoids stray separators: levels "A", "" and "B" joined with " - " give
    // "A - B".
    QStringList parts;
    for (; level; level = QZErrorDataAccess::next(level)) {
        const QString &text = level->*field;
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(separator);
}

} // namespace

QZError::QZError() = default;

QZError::QZError(ErrorCode code, const QString &message, const QString &source)
    : d(new QZErrorData)
{
    d->code = code;
    d->message = message;
    d->source = source;
}

QZError::QZError(ErrorCode code, const QString &source)
    : d(new QZErrorData)
{
    d->code = code;
    d->source = source;
    updateMessageFromCode();
}

QZError::QZError(ErrorCode code, const QZError &internalError, const QString &source)
    : d(new QZErrorData)
{
    // Copies only the pointer to the inner record. If internalError has no record, the chain ends
    // at this level.
    d->internalError = internalError;
    d->code = code;
    d->source = source;
    updateMessageFromCode();
}

QZError::QZError(const QZError &internalError, const QString &source)
    : d(new QZErrorData)
{
    d->internalError = internalError;
    d->code = WrappedError;
    d->source = source;
    updateMessageFromCode();
}

// Copying touches the record's reference count, so it has to be defined here, where QZErrorData is
// complete.
QZError::QZError(const QZError &other) = default;

QZError &QZError::operator=(const QZError &other)
{
    // QExplicitlySharedDataPointer already does nothing for a shared record.
    d = other.d;
    return *this;
}

QZError::~QZError() = default;

QZError::ErrorCode QZError::getCode() const
{
    return d ? ErrorCode(d->code) : NoError;
}

QString QZError::getMessage() const
{
    if (!d)
        return QString();
    // The deepest level with a non-empty message; this level's own otherwise.
    QString message = d->message;
    // Each non-empty text replaces the one before, so "Failed" around an empty wrapper around "TCP
    // error" yields "TCP error". If the inner levels are all empty, "Failed" remains.
    for (const QZErrorData *level = QZErrorDataAccess::next(d.data()); level;
         level = QZErrorDataAccess::next(level)) {
        if (!level->message.isEmpty())
            message = level->message;
    }
    return message;
}

QString QZError::getFullTraceMessage() const
{
    if (!d)
        return QString();
    return joinChain(d.data(), &QZErrorData::message, QStringLiteral(" - "));
}

QString QZError::getSource() const
{
    if (!d)
        return QString();
    return joinChain(d.data(), &QZErrorData::source, QStringLiteral("\n"));
}

QDateTime QZError::getDateTime() const
{
    // The time this level's record was made; a wrapped error keeps its own, reached through
    // getInternalError().
    return d ? d->dateTime : QDateTime();
}

QZError QZError::getInternalError() const
{
    return d ? d->internalError : QZError();
}

bool QZError::isEmpty() const
{
    return !d;
}

void QZError::updateMessageFromCode()
{
    if (!d)
        return;
    // An empty text keeps a plain wrapper out of the joined trace and out of getMessage().
    if (d->code == WrappedError)
        d->message = QStringLiteral("");
    else
        d->message = unknownCodeMessage(d->code);
}

bool QZError::hasRecord() const
{
    return bool(d);
}

quint16 QZError::rawCode() const
{
    return d ? d->code : 0;
}

void QZError::setOwnMessage(const QString &message)
{
    // Only while the record is still private to the constructor: a shared
    // record is never changed.
    if (d && d->ref.loadRelaxed() == 1)
        d->message = message;
}

QString QZError::unknownCodeMessage(quint16 code)
{
    return QObject::tr("Unknown error %1").arg(code);
}
