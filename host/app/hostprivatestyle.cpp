/*
 * Gives QML access to the text operations by forwarding each call unchanged to QZPanelStyle. No
 * state is kept here, so results depend on the arguments alone.
 */
#include "hostprivatestyle.h"

#include "qzpanelstyle.h"

HostPrivateStyle::HostPrivateStyle(QObject *parent)
    : QObject(parent)
{
}

HostPrivateStyle::~HostPrivateStyle() = default;

int HostPrivateStyle::textWidth(const QString &text, const QFont &font) const
{
    return QZPanelStyle::textWidth(text, font);
}

int HostPrivateStyle::fontHeight(const QFont &font) const
{
    return QZPanelStyle::fontHeight(font);
}

// The fitted font is the return value; the caller's font is left as it was.
QFont HostPrivateStyle::matchFontPixelSizeToTextAndSize(const QFont &font, const QString &str, int width, int height) const
{
    return QZPanelStyle::matchFontPixelSizeToTextAndSize(font, str, width, height);
}

QString HostPrivateStyle::qrealToString(qreal value, int decimalPlaces) const
{
    return QZPanelStyle::qrealToString(value, decimalPlaces);
}
