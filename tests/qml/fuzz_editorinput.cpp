// libFuzzer target of what the value editors read from typed text: the whole
// number of the integer editor (with the range its variable's type allows),
// the real number of the analog editor, the text of the string editor, and
// the typing that builds the masked editor's text. Each answer is checked
// against a plain reference written here from the rules alone.
//
// Input: byte 0 picks the conversion, byte 1 its limits, the rest is the
// typed text (UTF-8), or for typing a list of steps.

#include "qzeditorinput.h"

#include <QString>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string>

namespace {

using QZEditorInput::Outcome;

const char *name(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Accepted:
        return "accepted";
    case Outcome::Unreadable:
        return "unreadable";
    case Outcome::OutsideRange:
        return "outside the range";
    }
    return "?";
}

void expect(Outcome got, Outcome want, const QString &text)
{
    if (got != want)
        qFatal("\"%s\": %s, expected %s", qPrintable(text), name(got), name(want));
}

// The typed text as plain ASCII, or false when it holds anything else (no
// number holds such a character).
bool asciiOf(const QString &text, std::string *out)
{
    out->clear();
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
        out->push_back(char(c.unicode()));
    }
    return true;
}

const std::regex &integerPattern()
{
    static const std::regex pattern("[ \\t\\n\\v\\f\\r]*([+-]?)([0-9]+)[ \\t\\n\\v\\f\\r]*");
    return pattern;
}

const std::regex &realPattern()
{
    static const std::regex pattern(
        "[ \\t\\n\\v\\f\\r]*([+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?)[ \\t\\n\\v\\f\\r]*");
    return pattern;
}

struct Limits {
    qint64 minimum;
    qint64 maximum;
};

const Limits integerLimits[] = {
    {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()},
    {1, 500},
    {-1000, 100},
    {-1000, 1000},
    {0, 0},
    {10, 5}, // no value at all
    {std::numeric_limits<qint64>::min() / 4, std::numeric_limits<qint64>::max() / 4},
};

void checkInteger(const QString &text, quint8 parameter)
{
    const Limits &limits = integerLimits[parameter % std::size(integerLimits)];
    const int sizes[] = {1, 2, 4, 3};
    const int size = sizes[(parameter / 8) % 4];
    const bool isSigned = (parameter & 0x80) == 0;

    // The type's range by hand, then the limits within it.
    qint64 low = isSigned ? -(qint64(1) << (8 * (size == 3 ? 4 : size) - 1)) : 0;
    qint64 high = isSigned ? (qint64(1) << (8 * (size == 3 ? 4 : size) - 1)) - 1
                           : (qint64(1) << (8 * (size == 3 ? 4 : size))) - 1;
    low = std::max(low, limits.minimum);
    high = std::min(high, limits.maximum);
    const QZEditorInput::IntegerRange range =
        QZEditorInput::integerRange(size, isSigned, limits.minimum, limits.maximum);
    if (range.minimum != low || range.maximum != high)
        qFatal("range of size %d signed %d: %lld..%lld, expected %lld..%lld", size, int(isSigned),
               qlonglong(range.minimum), qlonglong(range.maximum), qlonglong(low), qlonglong(high));

    qint64 value = 0x5A5A;
    const Outcome got = QZEditorInput::readInteger(text, low, high, &value);
    std::string ascii;
    std::smatch match;
    if (!asciiOf(text, &ascii) || !std::regex_match(ascii, match, integerPattern())) {
        expect(got, Outcome::Unreadable, text);
    } else {
        std::string digits = match[2].str();
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        if (digits.size() > 18) {
            expect(got, Outcome::OutsideRange, text);
        } else {
            const qint64 magnitude = std::stoll(digits);
            const qint64 want = match[1].str() == "-" ? -magnitude : magnitude;
            if (want < low || want > high) {
                expect(got, Outcome::OutsideRange, text);
            } else {
                expect(got, Outcome::Accepted, text);
                if (value != want)
                    qFatal("\"%s\" read as %lld, expected %lld", qPrintable(text), qlonglong(value), qlonglong(want));
            }
        }
    }
    if (got != Outcome::Accepted && value != 0x5A5A)
        qFatal("\"%s\" refused, yet the value was set", qPrintable(text));
}

struct RealLimits {
    double minimum;
    double maximum;
};

const RealLimits realLimits[] = {
    {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
    {100, 2800},
    {-100, 100},
    {-0.0005, 0.0005},
    {0.1, 0.1},
};

void checkReal(const QString &text, quint8 parameter)
{
    const RealLimits &limits = realLimits[parameter % std::size(realLimits)];
    const bool single = (parameter & 0x80) != 0;
    double value = 12345.0;
    const Outcome got = QZEditorInput::readReal(text, limits.minimum, limits.maximum, single, &value);
    std::string ascii;
    std::smatch match;
    if (!asciiOf(text, &ascii) || !std::regex_match(ascii, match, realPattern())) {
        expect(got, Outcome::Unreadable, text);
        return;
    }
    // strtod in the C locale (this program never sets another one).
    const std::string number = match[1].str();
    errno = 0;
    const double read = std::strtod(number.c_str(), nullptr);
    const std::string mantissa = match[2].str();
    const bool zeroText = mantissa.find_first_of("123456789") == std::string::npos;
    const bool beyond = std::isinf(read) || (read == 0 && !zeroText);
    if (beyond || read < limits.minimum || read > limits.maximum) {
        expect(got, Outcome::OutsideRange, text);
        return;
    }
    double want = read;
    if (single) {
        const float narrow = float(read);
        if (std::fabs(read) > double(std::numeric_limits<float>::max()) || std::isinf(narrow)
            || (narrow == 0.0f && read != 0.0)) {
            expect(got, Outcome::OutsideRange, text);
            return;
        }
        want = double(narrow);
    }
    expect(got, Outcome::Accepted, text);
    if (!(value == want) || std::signbit(value) != std::signbit(want))
        qFatal("\"%s\" read as %.17g, expected %.17g", qPrintable(text), value, want);
}

void checkText(const QString &text, quint8 parameter)
{
    const int maxSize = int(parameter % 24) - 2; // -2 .. 21: no limit, 1 (empty only), ...
    const Outcome got = QZEditorInput::checkText(text, maxSize);
    bool wireSafe = true;
    for (const QChar c : text)
        wireSafe = wireSafe && c.unicode() != 0 && c.unicode() <= 0xFF;
    if (!wireSafe)
        expect(got, Outcome::Unreadable, text);
    else if (maxSize > 0 && text.size() >= maxSize)
        expect(got, Outcome::OutsideRange, text);
    else
        expect(got, Outcome::Accepted, text);
    // What is accepted goes onto the wire unchanged.
    if (got == Outcome::Accepted && QString::fromLatin1(text.toLatin1()) != text)
        qFatal("\"%s\" accepted but not carried by Latin-1", qPrintable(text));
}

// A run of typing steps of four bytes each (selection start, selection end,
// cursor, and a flags byte: bit 0 a new character, bits 1-2 how many
// characters are typed, the rest which ones), checked against a plain model.
void checkTyping(const uint8_t *data, size_t size)
{
    QString text;
    std::u16string model;
    static const char16_t alphabet[] = u"a0.-\u00e9\u20ac ";
    for (size_t at = 0; at + 4 <= size; at += 4) {
        const int length = int(model.size());
        const int start = int(data[at]) - 2;
        const int end = int(data[at + 1]) - 2;
        const int cursor = int(data[at + 2]) - 2;
        const uint8_t flags = data[at + 3];
        const bool newCharacter = flags & 1;
        QString typed;
        std::u16string typedModel;
        for (int i = 0; i < ((flags >> 1) & 3); ++i) {
            const char16_t c = alphabet[((flags >> 3) + i) % 7];
            typed.append(QChar(c));
            typedModel.push_back(c);
        }
        const QZEditorInput::Typing result = QZEditorInput::type(text, start, end, cursor, typed, newCharacter);

        const auto clamp = [length](int v) { return std::min(std::max(v, 0), length); };
        const int s = clamp(std::min(start, end));
        const int e = clamp(std::max(start, end));
        int c = clamp(cursor);
        if (!typedModel.empty()) {
            if (newCharacter) {
                if (s != e) {
                    model.erase(size_t(s), size_t(e - s));
                    c = s;
                }
                model.insert(size_t(c), typedModel);
                c += int(typedModel.size());
            } else if (c > 0) {
                model.replace(size_t(c - 1), 1, typedModel);
                c = c - 1 + int(typedModel.size());
            }
        }
        text = result.text;
        if (text != QString::fromStdU16String(model) || result.cursor != c)
            qFatal("typing step %zu: \"%s\" cursor %d, expected \"%s\" cursor %d", at / 4, qPrintable(text),
                   result.cursor, qPrintable(QString::fromStdU16String(model)), c);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // Typed text stays short; a longer input says nothing new.
    if (size > 4096)
        return 0;
    const quint8 parameter = data[1];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    switch (data[0] % 4) {
    case 0:
        checkInteger(text, parameter);
        break;
    case 1:
        checkReal(text, parameter);
        break;
    case 2:
        checkText(text, parameter);
        break;
    default:
        checkTyping(data + 2, size - 2);
        break;
    }
    return 0;
}
