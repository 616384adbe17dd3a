#include "qzstyleinternalvantor.h"

#include "hoststyle_p.h"

QZStyleInternalVantor::QZStyleInternalVantor(QObject *parent)
    : QObject(parent)
{
}

QZStyleInternalVantor::~QZStyleInternalVantor() = default;

int QZStyleInternalVantor::textWidth(const QString &text, const QFont &font) const
{
    return HostStyle::textWidth(text, font);
}

int QZStyleInternalVantor::fontHeight(const QFont &font) const
{
    return HostStyle::fontHeight(font);
}

QFont QZStyleInternalVantor::matchFontPixelSizeToTextAndSize(const QFont &font, const QString &str, int width, int height) const
{
    return HostStyle::matchFontPixelSizeToTextAndSize(font, str, width, height);
}

QString QZStyleInternalVantor::qrealToString(qreal value, int decimalPlaces) const
{
    return HostStyle::qrealToString(value, decimalPlaces);
}
