#ifndef QZSIDVALUEFORMAT_P_H
#define QZSIDVALUEFORMAT_P_H

#include <QByteArray>
#include <QString>

/*
 * Display formats come from GUI applications, so they are outside input and
 * never reach a printf-style function as they stand. A format is accepted
 * when it is literal text ("%%" for a percent sign) around exactly one
 * conversion of the form %[flags][width][.precision]<c> where the flags are any
 * of "-+ #0" (at most five), width and precision are at most MaxField, and c
 * suits the value: d i u x X o for integers, f e g E G for floats. Anything
 * else (no conversion, two conversions, %n, %s, a length modifier, '*', ...)
 * is refused and the caller uses its default format.
 */
namespace QZSidValueFormat {

constexpr int MaxField = 64;

enum class ValueKind { Integer, Float };

struct Parsed
{
    QString prefix;
    QString suffix;
    QByteArray conversion; // e.g. "%08.3f"
    char type = 0;         // the conversion character
};

bool parse(const QString &format, ValueKind kind, Parsed *out);

// Formats with a validated format, or with fallback when format is refused.
// The unsigned conversions (u x X o) take the value's 32-bit pattern.
QString formatInteger(const QString &format, qint32 value, const char *fallback);
QString formatUnsigned(const QString &format, quint32 value, const char *fallback);
QString formatFloat(const QString &format, double value, const char *fallback);

} // namespace QZSidValueFormat

#endif // QZSIDVALUEFORMAT_P_H
