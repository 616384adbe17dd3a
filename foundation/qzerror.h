#ifndef QZERROR_H
#define QZERROR_H

#include "qtzarvel_export.h"

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QString>

class QZErrorData;

/*
 * The error value used everywhere in Zarvel.
 *
 * An implicitly shared, immutable record: code, message, source, creation
 * time and an optional wrapped (inner) error. Copies share the record, so a
 * value can be passed freely through signals, containers and getters. A
 * default-constructed error has no record at all and reads as code 0 with
 * null texts and an invalid time.
 *
 * Subclasses only add a code table. The pattern for one (see
 * QZDeviceConnectionError):
 *   - declare `enum ErrorCode : quint16 { ... }` with values from 2 up;
 *   - offer the five constructors with the subclass's ErrorCode, casting it to
 *     QZError::ErrorCode for the base constructor;
 *   - in the two constructors that take no message, call the subclass's own
 *     private updateMessageFromCode() after the base constructor, which uses
 *     hasRecord(), rawCode(), setOwnMessage() and unknownCodeMessage();
 *   - `ErrorCode getCode() const` casting rawCode().
 */
class QTZARVEL_EXPORT QZError
{
public:
    enum ErrorCode : quint16 {
        NoError = 0,
        WrappedError = 1
    };

    QZError();
    // Explicit message, no code table.
    QZError(ErrorCode code, const QString &message, const QString &source);
    // Message from the code table.
    QZError(ErrorCode code, const QString &source);
    // Wraps internalError (shared); message from the code table.
    QZError(ErrorCode code, const QZError &internalError, const QString &source);
    // Plain wrapper: code 1, empty message of its own.
    QZError(const QZError &internalError, const QString &source);
    QZError(const QZError &other);
    QZError &operator=(const QZError &other);
    virtual ~QZError();

    ErrorCode getCode() const;
    // Innermost non-empty message of the chain.
    QString getMessage() const;
    // Every non-empty message of the chain, outermost first, joined with " - ".
    QString getFullTraceMessage() const;
    // Every non-empty source of the chain, outermost first, joined with "\n".
    QString getSource() const;
    QDateTime getDateTime() const;
    QZError getInternalError() const;

    // True when the value has no record (default-constructed).
    bool isEmpty() const;

protected:
    // The base code table: 1 clears the message, anything else reads
    // "Unknown error <code>".
    void updateMessageFromCode();

    // Helpers for the code tables of subclasses. They only act while the
    // record is being built (inside a constructor) and do nothing without one.
    bool hasRecord() const;
    quint16 rawCode() const;
    void setOwnMessage(const QString &message);
    static QString unknownCodeMessage(quint16 code);

private:
    friend struct QZErrorDataAccess;
    QExplicitlySharedDataPointer<QZErrorData> d;
};

Q_DECLARE_METATYPE(QZError)

#endif // QZERROR_H
