#include "qzipaddress.h"

#include <QStringList>

QString QZIpAddress::normalForm(const QString &address)
{
    QStringList parts = address.split(QLatin1Char('.'), Qt::SkipEmptyParts);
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
        if (part.isEmpty())
            return address;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return address;
        }
        bool ok = false;
        const uint value = part.toUInt(&ok, 10);
        if (!ok || value > 255)
            return address;
        plain.append(QString::number(value));
    }
    return plain.join(QLatin1Char('.'));
}

bool QZIpAddress::sameAddress(const QString &a, const QString &b)
{
    return normalForm(a) == normalForm(b);
}
