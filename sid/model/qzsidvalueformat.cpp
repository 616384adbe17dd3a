/*
 * Turns numbers into display text using formats supplied from outside. parse() splits a format
 * into literal prefix, one checked conversion and literal suffix; the three format functions give
 * only that conversion to asprintf and join the literals around the result. When parse() refuses,
 * they print with the fallback instead.
 */
#include "qzsidvalueformat_p.h"

#include <cstring>

namespace QZSidValueFormat {

namespace {

// Only ASCII digits count, since they are copied into a char format; QChar::isDigit() would also
// accept digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads at most two digits as a bounded number; false past MaxField.
bool readField(const QString &format, qsizetype *pos, QByteArray *conversion)
{
    // No digits at all count as 0 and pass. "64" passes, "65" exceeds MaxField, and "100" stops at
    // its third digit, which also keeps the sum small.
    int value = 0;
    int digits = 0;
    while (*pos < format.size() && isDigit(format.at(*pos))) {
        if (++digits > 2)
            return false;
        value = value * 10 + (format.at(*pos).unicode() - '0');
        conversion->append(char(format.at(*pos).unicode()));
        ++*pos;
    }
    return value <= MaxField;
}

bool isOneOf(QChar c, const char *set)
{
    // strchr() also finds the terminating 0, so a 0 character would match any set. Characters from
    // 128 up could turn into a listed one when narrowed: U+0164 would become 'd'.
    if (c.unicode() == 0 || c.unicode() >= 128)
        return false;
    return std::strchr(set, char(c.unicode())) != nullptr;
}

bool isFlag(QChar c)
{
    return isOneOf(c, "-+ #0");
}

} // namespace

// "%5.1f V" gives an empty prefix, the conversion "%5.1f", type 'f' and the suffix " V". On false,
// out may already be partly filled, as with "%d%d", and must not be used.
bool parse(const QString &format, ValueKind kind, Parsed *out)
{
    const char *const allowed = kind == ValueKind::Integer ? "diuxXo" : "feEgG";
    QString literal;
    bool haveConversion = false;
    qsizetype pos = 0;
    while (pos < format.size()) {
        const QChar c = format.at(pos);
        if (c != QLatin1Char('%')) {
            literal.append(c);
            ++pos;
            continue;
        }
        ++pos;
        if (pos < format.size() && format.at(pos) == QLatin1Char('%')) {
            // A single percent sign is enough, because the literals are joined to the result and
            // never go through asprintf.
            literal.append(QLatin1Char('%'));
            ++pos;
            continue;
        }
        if (haveConversion)
            return false;
        QByteArray conversion("%");
        int flags = 0;
        // Leading zeros are taken as flags before the width is read: in "%08d" the 0 is a flag and
        // the 8 is the width.
        while (pos < format.size() && isFlag(format.at(pos))) {
            if (++flags > 5)
                return false;
            conversion.append(char(format.at(pos).unicode()));
            ++pos;
        }
        if (!readField(format, &pos, &conversion))
            return false;
        if (pos < format.size() && format.at(pos) == QLatin1Char('.')) {
            conversion.append('.');
            ++pos;
            if (!readField(format, &pos, &conversion))
                return false;
        }
        // The format ended inside a conversion, as in "100%".
        if (pos >= format.size())
            return false;
        const QChar type = format.at(pos);
        if (!isOneOf(type, allowed))
            return false;
        conversion.append(char(type.unicode()));
        ++pos;
        // The text gathered so far is the prefix; clearing it lets the rest of the loop gather the
        // suffix.
        out->prefix = literal;
        literal.clear();
        out->conversion = conversion;
        out->type = char(type.unicode());
        haveConversion = true;
    }
    if (!haveConversion)
        return false;
    out->suffix = literal;
    return true;
}

// fallback goes to asprintf unchecked, so it must hold one conversion that fits a qint32. With
// "%x" a value of -1 is passed as unsigned and gives "ffffffff".
QString formatInteger(const QString &format, qint32 value, const char *fallback)
{
    Parsed parsed;
    if (!parse(format, ValueKind::Integer, &parsed))
        return QString::asprintf(fallback, value);
    const bool isSignedConversion = parsed.type == 'd' || parsed.type == 'i';
    const QString text = isSignedConversion ? QString::asprintf(parsed.conversion.constData(), value)
                                            : QString::asprintf(parsed.conversion.constData(), quint32(value));
    return parsed.prefix + text + parsed.suffix;
}

// The signed conversions reinterpret the pattern: 4294967295 with "%d" gives "-1". An unchecked
// fallback must suit a quint32.
QString formatUnsigned(const QString &format, quint32 value, const char *fallback)
{
    Parsed parsed;
    if (!parse(format, ValueKind::Integer, &parsed))
        return QString::asprintf(fallback, value);
    const bool isSignedConversion = parsed.type == 'd' || parsed.type == 'i';
    const QString text = isSignedConversion ? QString::asprintf(parsed.conversion.constData(), qint32(value))
                                            : QString::asprintf(parsed.conversion.constData(), value);
    return parsed.prefix + text + parsed.suffix;
}

// The value is passed as a double, so fallback must be a floating-point format.
QString formatFloat(const QString &format, double value, const char *fallback)
{
    Parsed parsed;
    if (!parse(format, ValueKind::Float, &parsed))
        return QString::asprintf(fallback, value);
    return parsed.prefix + QString::asprintf(parsed.conversion.constData(), value) + parsed.suffix;
}

} // namespace QZSidValueFormat
