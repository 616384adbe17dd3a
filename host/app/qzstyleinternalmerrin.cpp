#include "qzstyleinternalmerrin.h"

#include "hoststyle_p.h"

QZStyleInternalMerrin::QZStyleInternalMerrin(QObject *parent)
    : QObject(parent)
{
}

QZStyleInternalMerrin::~QZStyleInternalMerrin() = default;

int QZStyleInternalMerrin::textWidth(const QString &text, const QFont &font) const
{
    return HostStyle::textWidth(text, font);
}

int QZStyleInternalMerrin::fontHeight(const QFont &font) const
{
    return HostStyle::fontHeight(font);
}

QFont QZStyleInternalMerrin::matchFontPixelSizeToTextAndSize(const QFont &font, const QString &str, int width, int height) const
{
    return HostStyle::matchFontPixelSizeToTextAndSize(font, str, width, height);
}

QString QZStyleInternalMerrin::qrealToString(qreal value, int decimalPlaces) const
{
    return HostStyle::qrealToString(value, decimalPlaces);
}
