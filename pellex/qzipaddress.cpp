/*
 * Converts control addresses between a zero-padded form for comparing and a plain form for
 * dialling, and checks typed input. The functions keep no state, and the strict ones share one
 * parser for a dotted part.
 */
#include "qzipaddress.h"

#include <QStringList>

#include <algorithm>

namespace {
// The value of one dotted part written in decimal digits only (padding
// included), or -1 for anything else and for a value above 255.
int decimalPart(const QString &part)
{
    if (part.isEmpty())
        return -1;
    // Digits are checked first, so a sign or a space is refused here and not left to toUInt.
    for (const QChar c : part) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    bool ok = false;
    const uint value = part.toUInt(&ok, 10);
    return ok && value <= 255 ? int(value) : -1;
}
} // namespace

QString QZIpAddress::normalForm(const QString &address)
{
    QStringList parts = address.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Padding does not shorten: "7" becomes "007", while "1000" stays as it is.
    for (QString &part : parts)
        part = part.rightJustified(3, QLatin1Char('0'));
    return parts.join(QLatin1Char('.'));
}

QString QZIpAddress::dialForm(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return address;
    QStringList plain;
    for (const QString &part : parts) {
        const int value = decimalPart(part);
        if (value < 0)
            return address;
        plain.append(QString::number(value));
    }
    return plain.join(QLatin1Char('.'));
}

bool QZIpAddress::sameAddress(const QString &a, const QString &b)
{
    return normalForm(a) == normalForm(b);
}

bool QZIpAddress::isDottedQuad(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    return parts.size() == 4 && std::all_of(parts.cbegin(), parts.cend(), [](const QString &part) {
               // The length limit makes this stricter than dialForm(): "0010" is refused here but
               // dialled as 10.
               return part.size() <= 3 && decimalPart(part) >= 0;
           });
}
