#include "qzstylemerrin.h"

#include "hoststyle_p.h"

QZStyleMerrin::QZStyleMerrin(QObject *parent)
    : QObject(parent)
{
}

QZStyleMerrin::~QZStyleMerrin() = default;

QColor QZStyleMerrin::getColorBackground() const
{
    return HostStyle::colorBackground();
}

QColor QZStyleMerrin::getColorBackgroundText() const
{
    return HostStyle::colorBackgroundText();
}

QColor QZStyleMerrin::getColorBorder() const
{
    return HostStyle::colorBorder();
}

QColor QZStyleMerrin::getColorForeground() const
{
    return HostStyle::colorForeground();
}

QColor QZStyleMerrin::getColorForegroundText() const
{
    return HostStyle::colorForegroundText();
}

QColor QZStyleMerrin::getColorForegroundTextDark() const
{
    return HostStyle::colorForegroundTextDark();
}

QColor QZStyleMerrin::getColorHighlighted() const
{
    return HostStyle::colorHighlighted();
}

QColor QZStyleMerrin::getColorIndicator() const
{
    return HostStyle::colorIndicator();
}

QColor QZStyleMerrin::getColorZarvelRed() const
{
    return HostStyle::colorZarvelRed();
}

QColor QZStyleMerrin::getColorZarvelGray() const
{
    return HostStyle::colorZarvelGray();
}

QColor QZStyleMerrin::getColorZarvelBlack() const
{
    return HostStyle::colorZarvelBlack();
}

QColor QZStyleMerrin::getColorZarvelWhite() const
{
    return HostStyle::colorZarvelWhite();
}

QColor QZStyleMerrin::getColorZarvelOrange() const
{
    return HostStyle::colorZarvelOrange();
}

QColor QZStyleMerrin::getColorZarvelGreen() const
{
    return HostStyle::colorZarvelGreen();
}

QColor QZStyleMerrin::getColorZarvelBlue() const
{
    return HostStyle::colorZarvelBlue();
}

QColor QZStyleMerrin::getColorZarvelSilver() const
{
    return HostStyle::colorZarvelSilver();
}

QColor QZStyleMerrin::getColorZarvelProcessBlack() const
{
    return HostStyle::colorZarvelProcessBlack();
}

QColor QZStyleMerrin::getColorZarvelLightGray421() const
{
    return HostStyle::colorZarvelLightGray421();
}

QColor QZStyleMerrin::getColorZarvelForestGreen342() const
{
    return HostStyle::colorZarvelForestGreen342();
}

QColor QZStyleMerrin::getColorZarvelRed202() const
{
    return HostStyle::colorZarvelRed202();
}

QColor QZStyleMerrin::getColorZarvelRed186() const
{
    return HostStyle::colorZarvelRed186();
}

QFont QZStyleMerrin::getFontSmall() const
{
    return HostStyle::font(11, 15);
}

QFont QZStyleMerrin::getFontMedium() const
{
    return HostStyle::font(12, 16);
}

QFont QZStyleMerrin::getFontLarge() const
{
    return HostStyle::font(20, 27);
}
