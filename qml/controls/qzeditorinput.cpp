/*
 * Turns typed text into checked integers, reals and Latin-1 strings, and applies keystrokes to a
 * text with a cursor. The two number readers trim blanks, check the form of the whole text, then
 * test the limits, so malformed text is reported as unreadable even when its digits would also be
 * out of range. They write the result only on acceptance. The functions share no state;
 * integerRange() yields limits that readInteger() can take.
 */
#include "qzeditorinput.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
}

bool isDigit(QChar c)
{
    // QChar::isDigit() would also take digits of other scripts, for which subtracting '0' in
    // readInteger() gives wrong values.
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Skips decimal digits from *at; returns how many there were.
qsizetype skipDigits(QStringView text, qsizetype *at)
{
    const qsizetype start = *at;
    while (*at < text.size() && isDigit(text[*at]))
        ++*at;
    return *at - start;
}

// Whether the whole text is a real number as readReal() describes it.
bool isRealText(QStringView text)
{
    qsizetype at = 0;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        ++at;
    qsizetype digits = skipDigits(text, &at);
    if (at < text.size() && text[at] == u'.') {
        ++at;
        digits += skipDigits(text, &at);
    }
    // Digits on either side of the point count together, so "." or "+." alone fails here.
    if (digits == 0)
        return false;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
            ++at;
        if (skipDigits(text, &at) == 0)
            return false;
    }
    // Anything left over fails: "1.2.3" stops at the second point, at 3 of 5.
    return at == text.size();
}

} // namespace

namespace QZEditorInput {

Outcome readInteger(QStringView text, qint64 minimum, qint64 maximum, qint64 *value)
{
    const QStringView number = trimmed(text);
    qsizetype at = 0;
    bool negative = false;
    if (at < number.size() && (number[at] == u'-' || number[at] == u'+')) {
        negative = number[at] == u'-';
        ++at;
    }
    if (at == number.size())
        return Outcome::Unreadable;
    // Digits beyond what any variable holds still have to be digits: "9...9x"
    // is not a number at all.
    constexpr quint64 beyond = 1000000000000000000ULL; // 10^18: no overflow below it
    quint64 magnitude = 0;
    for (; at < number.size(); ++at) {
        if (!isDigit(number[at]))
            return Outcome::Unreadable;
        // The step runs only below 10^18, so the result stays below 10^19, which fits 64 unsigned
        // bits. A longer number stops growing, but its remaining digits are still checked.
        if (magnitude < beyond)
            magnitude = magnitude * 10 + quint64(number[at].unicode() - u'0');
    }
    if (magnitude >= beyond)
        return Outcome::OutsideRange;
    // Below 10^18 neither the conversion nor the negation can overflow.
    const qint64 read = negative ? -qint64(magnitude) : qint64(magnitude);
    if (read < minimum || read > maximum)
        return Outcome::OutsideRange;
    *value = read;
    return Outcome::Accepted;
}

IntegerRange integerRange(int size, bool isSigned, qint64 minimum, qint64 maximum)
{
    qint64 low = std::numeric_limits<qint32>::min();
    qint64 high = std::numeric_limits<qint32>::max();
    switch (size) {
    case 1:
        low = isSigned ? -128 : 0;
        high = isSigned ? 127 : 255;
        break;
    case 2:
        low = isSigned ? -32768 : 0;
        high = isSigned ? 32767 : 65535;
        break;
    default:
        if (!isSigned) {
            low = 0;
            high = std::numeric_limits<quint32>::max();
        }
        break;
    }
    // Unsigned 1-byte with limits -10..300 gives 0..255. Limits outside the type give a reversed
    // range, such as 300..255 for 300..400, and readInteger() then accepts nothing.
    return {qMax(low, minimum), qMin(high, maximum)};
}

Outcome readReal(QStringView text, double minimum, double maximum, bool singlePrecision, double *value)
{
    const QStringView number = trimmed(text);
    if (!isRealText(number))
        return Outcome::Unreadable;
    bool ok = false;
    // The text is a plain number by now; the C locale reads it exactly (no
    // group separators, whatever the system's language). It fails only for a
    // number beyond a double or too small for one.
    const double read = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(read))
        return Outcome::OutsideRange;
    if (read < minimum || read > maximum)
        return Outcome::OutsideRange;
    double stored = read;
    if (singlePrecision) {
        // Checked before the cast, since converting a double beyond the float range, such as 1e39,
        // is undefined in C++.
        if (std::fabs(read) > double(std::numeric_limits<float>::max()))
            return Outcome::OutsideRange;
        const float narrow = float(read);
        // A number such as 1e-50 would become 0 as a float.
        if (!std::isfinite(narrow) || (narrow == 0.0f && read != 0.0))
            return Outcome::OutsideRange;
        stored = double(narrow);
    }
    *value = stored;
    return Outcome::Accepted;
}

Outcome checkText(QStringView text, int maxSize)
{
    for (const QChar c : text) {
        // Each accepted character is one Latin-1 byte, so size() below counts bytes: é (U+00E9)
        // passes, € (U+20AC) does not.
        if (c.unicode() == 0 || c.unicode() > 0xFF)
            return Outcome::Unreadable;
    }
    if (maxSize > 0 && text.size() > qsizetype(maxSize) - 1)
        return Outcome::OutsideRange;
    return Outcome::Accepted;
}

Typing type(const QString &text, int selectionStart, int selectionEnd, int cursor, const QString &typed,
            bool newCharacter)
{
    const int size = int(text.size());
    // The selection may run backwards: 3 to 1 becomes 1 to 3.
    const int start = qBound(0, qMin(selectionStart, selectionEnd), size);
    const int end = qBound(0, qMax(selectionStart, selectionEnd), size);
    const int at = qBound(0, cursor, size);
    Typing result{text, at};
    if (typed.isEmpty())
        return result;
    if (newCharacter) {
        int insertAt = at;
        // A selection overrides the cursor: "abcd" with 1..3 selected and "x" typed becomes "axd",
        // cursor 2.
        if (start != end) {
            result.text.remove(start, end - start);
            insertAt = start;
        }
        result.text.insert(insertAt, typed);
        result.cursor = insertAt + int(typed.size());
        return result;
    }
    // The next step of a multi-tap sequence: nothing before the cursor, nothing
    // to replace.
    if (at == 0)
        return result;
    // The selection is ignored here: "ab" with the cursor at 2 and "c" typed becomes "ac", cursor
    // still 2.
    result.text.replace(at - 1, 1, typed);
    result.cursor = at - 1 + int(typed.size());
    return result;
}

} // namespace QZEditorInput
