#ifndef QZIPADDRESS_H
#define QZIPADDRESS_H

#include "qtzarvelpellex_export.h"

#include <QString>

/*
 * The two forms of a control's address, for the whole program.
 *
 * The normal form is the key form: every dotted part left-padded with "0" to
 * three characters, empty parts dropped ("10.0.0.1" and "010.000.000.001"
 * both give "010.000.000.001"). The override table, the host's control
 * records, mirror names and file-engine prefixes keep addresses in it, and
 * two addresses are the same control when their normal forms are equal.
 *
 * The dial form is what a socket is given: a resolver reads a zero-padded
 * part as octal ("010" is 8), so a dotted quad loses its padding. Any other
 * text (a host name, a part above 255) is dialled as it is.
 *
 * A dotted quad, as a user types a control's address, is four parts of one to
 * three decimal digits, each 0-255; a zero-padded part ("010") is decimal.
 */
class QTZARVELPELLEX_EXPORT QZIpAddress
{
public:
    static QString normalForm(const QString &address);
    static QString dialForm(const QString &address);
    static bool sameAddress(const QString &a, const QString &b);
    static bool isDottedQuad(const QString &text);

private:
    QZIpAddress() = delete;
};

#endif // QZIPADDRESS_H
