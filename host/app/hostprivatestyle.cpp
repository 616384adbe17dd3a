#include "hostprivatestyle.h"

#include "hoststyle_p.h"

HostPrivateStyle::HostPrivateStyle(QObject *parent)
    : QObject(parent)
{
}

HostPrivateStyle::~HostPrivateStyle() = default;

int HostPrivateStyle::textWidth(const QString &text, const QFont &font) const
{
    return HostStyle::textWidth(text, font);
}

int HostPrivateStyle::fontHeight(const QFont &font) const
{
    return HostStyle::fontHeight(font);
}

QFont HostPrivateStyle::matchFontPixelSizeToTextAndSize(const QFont &font, const QString &str, int width, int height) const
{
    return HostStyle::matchFontPixelSizeToTextAndSize(font, str, width, height);
}

QString HostPrivateStyle::qrealToString(qreal value, int decimalPlaces) const
{
    return HostStyle::qrealToString(value, decimalPlaces);
}
