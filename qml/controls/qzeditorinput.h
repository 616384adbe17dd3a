#ifndef QZEDITORINPUT_H
#define QZEDITORINPUT_H

#include <QString>
#include <QStringView>

/*
 * What the value editors read from the text a user typed, free of any item so
 * that it can be checked on its own. Every function either reads the whole
 * text as one value or says why not; none of them drops, adds or changes a
 * character to make a value out of the text.
 *
 * Numbers are plain decimal text in the C locale, whatever the system's
 * language: spaces around them (space, tab, line breaks) are allowed, group
 * separators and other scripts' digits are not.
 */
namespace QZEditorInput {

enum class Outcome {
    Accepted, // the text is a value the variable holds
    Unreadable, // the text is not such a value ("Invalid value")
    OutsideRange, // a value beyond the limits or the type ("Value exceeds limits")
};

// An integer: an optional sign ('-' or '+') and decimal digits. The value must
// lie within minimum..maximum (both included).
Outcome readInteger(QStringView text, qint64 minimum, qint64 maximum, qint64 *value);

// The values a write of a 32-bit integer variable can carry: its limits
// within what its wire type holds (size bytes, 1 or 2, else 4; signed or
// not). The limits keep a signed kind within a signed 32-bit value.
struct IntegerRange {
    qint64 minimum;
    qint64 maximum;
};
IntegerRange integerRange(int size, bool isSigned, qint64 minimum, qint64 maximum);

// A real number: an optional sign, digits with an optional decimal point
// (".5" and "5." included) and an optional exponent ("12e2" is 1200,
// "1.5E-3" is 0.0015). The number must lie within minimum..maximum; with
// singlePrecision it must also fit a 4-byte float (not beyond its largest
// value, and not a non-zero number too small for it), and *value is the float
// the control will get.
Outcome readReal(QStringView text, double minimum, double maximum, bool singlePrecision, double *value);

// A text for a string variable: Latin-1 characters other than the zero
// character only (the wire form), at most maxSize - 1 of them (the size counts
// the terminating zero byte). A maxSize of 0 or less sets no length limit.
Outcome checkText(QStringView text, int maxSize);

// One typed character sequence applied to a text with a cursor and a
// selection (start..end, empty when equal), as the masked editor keeps its
// clear text. A new character replaces the selection (or goes in at the
// cursor); the next step of a multi-tap sequence replaces the character
// before the cursor. Positions outside the text are brought into it.
struct Typing {
    QString text;
    int cursor = 0;
};
Typing type(const QString &text, int selectionStart, int selectionEnd, int cursor, const QString &typed,
            bool newCharacter);

} // namespace QZEditorInput

#endif // QZEDITORINPUT_H
