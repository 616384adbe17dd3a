#include "qzstylevantor.h"

#include "hoststyle_p.h"

QZStyleVantor::QZStyleVantor(QObject *parent)
    : QObject(parent)
{
}

QZStyleVantor::~QZStyleVantor() = default;

QColor QZStyleVantor::getColorBackground() const
{
    return HostStyle::colorBackground();
}

QColor QZStyleVantor::getColorBackgroundText() const
{
    return HostStyle::colorBackgroundText();
}

QColor QZStyleVantor::getColorBorder() const
{
    return HostStyle::colorBorder();
}

QColor QZStyleVantor::getColorForeground() const
{
    return HostStyle::colorForeground();
}

QColor QZStyleVantor::getColorForegroundText() const
{
    return HostStyle::colorForegroundText();
}

QColor QZStyleVantor::getColorForegroundTextDark() const
{
    return HostStyle::colorForegroundTextDark();
}

QColor QZStyleVantor::getColorHighlighted() const
{
    return HostStyle::colorHighlighted();
}

QColor QZStyleVantor::getColorIndicator() const
{
    return HostStyle::colorIndicator();
}

QColor QZStyleVantor::getColorZarvelRed() const
{
    return HostStyle::colorZarvelRed();
}

QColor QZStyleVantor::getColorZarvelGray() const
{
    return HostStyle::colorZarvelGray();
}

QColor QZStyleVantor::getColorZarvelBlack() const
{
    return HostStyle::colorZarvelBlack();
}

QColor QZStyleVantor::getColorZarvelWhite() const
{
    return HostStyle::colorZarvelWhite();
}

QColor QZStyleVantor::getColorZarvelOrange() const
{
    return HostStyle::colorZarvelOrange();
}

QColor QZStyleVantor::getColorZarvelGreen() const
{
    return HostStyle::colorZarvelGreen();
}

QColor QZStyleVantor::getColorZarvelBlue() const
{
    return HostStyle::colorZarvelBlue();
}

QColor QZStyleVantor::getColorZarvelSilver() const
{
    return HostStyle::colorZarvelSilver();
}

QColor QZStyleVantor::getColorZarvelProcessBlack() const
{
    return HostStyle::colorZarvelProcessBlack();
}

QColor QZStyleVantor::getColorZarvelLightGray421() const
{
    return HostStyle::colorZarvelLightGray421();
}

QColor QZStyleVantor::getColorZarvelForestGreen342() const
{
    return HostStyle::colorZarvelForestGreen342();
}

QColor QZStyleVantor::getColorZarvelRed202() const
{
    return HostStyle::colorZarvelRed202();
}

QColor QZStyleVantor::getColorZarvelRed186() const
{
    return HostStyle::colorZarvelRed186();
}

QFont QZStyleVantor::getFontSmall() const
{
    return HostStyle::font(8, 11);
}

QFont QZStyleVantor::getFontMedium() const
{
    return HostStyle::font(12, 16);
}

QFont QZStyleVantor::getFontLarge() const
{
    return HostStyle::font(20, 27);
}
