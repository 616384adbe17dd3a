#include "qzdeclarativestyle.h"

#include "qzpanelstyle.h"

#include <QGlobalStatic>

namespace {

Q_GLOBAL_STATIC(QZDeclarativeStyle, s_style)

} // namespace

QZDeclarativeStyle::QZDeclarativeStyle(QObject *parent)
    : QObject(parent)
{
}

QZDeclarativeStyle::~QZDeclarativeStyle() = default;

QZDeclarativeStyle *QZDeclarativeStyle::instance()
{
    return s_style();
}

QColor QZDeclarativeStyle::getColorBackground() const { return QZPanelStyle::colorBackground(); }
QColor QZDeclarativeStyle::getColorBackgroundText() const { return QZPanelStyle::colorBackgroundText(); }
QColor QZDeclarativeStyle::getColorBorder() const { return QZPanelStyle::colorBorder(); }
QColor QZDeclarativeStyle::getColorForeground() const { return QZPanelStyle::colorForeground(); }
QColor QZDeclarativeStyle::getColorForegroundText() const { return QZPanelStyle::colorForegroundText(); }
QColor QZDeclarativeStyle::getColorForegroundTextDark() const { return QZPanelStyle::colorForegroundTextDark(); }
QColor QZDeclarativeStyle::getColorHighlighted() const { return QZPanelStyle::colorHighlighted(); }
QColor QZDeclarativeStyle::getColorIndicator() const { return QZPanelStyle::colorIndicator(); }
QColor QZDeclarativeStyle::getColorZarvelRed() const { return QZPanelStyle::colorZarvelRed(); }
QColor QZDeclarativeStyle::getColorZarvelGray() const { return QZPanelStyle::colorZarvelGray(); }
QColor QZDeclarativeStyle::getColorZarvelBlack() const { return QZPanelStyle::colorZarvelBlack(); }
QColor QZDeclarativeStyle::getColorZarvelWhite() const { return QZPanelStyle::colorZarvelWhite(); }
QColor QZDeclarativeStyle::getColorZarvelOrange() const { return QZPanelStyle::colorZarvelOrange(); }
QColor QZDeclarativeStyle::getColorZarvelGreen() const { return QZPanelStyle::colorZarvelGreen(); }
QColor QZDeclarativeStyle::getColorZarvelBlue() const { return QZPanelStyle::colorZarvelBlue(); }
QColor QZDeclarativeStyle::getColorZarvelSilver() const { return QZPanelStyle::colorZarvelSilver(); }
QColor QZDeclarativeStyle::getColorZarvelProcessBlack() const { return QZPanelStyle::colorZarvelProcessBlack(); }
QColor QZDeclarativeStyle::getColorZarvelLightGray421() const { return QZPanelStyle::colorZarvelLightGray421(); }
QColor QZDeclarativeStyle::getColorZarvelForestGreen342() const { return QZPanelStyle::colorZarvelForestGreen342(); }
QColor QZDeclarativeStyle::getColorZarvelRed202() const { return QZPanelStyle::colorZarvelRed202(); }
QColor QZDeclarativeStyle::getColorZarvelRed186() const { return QZPanelStyle::colorZarvelRed186(); }

QFont QZDeclarativeStyle::getFontSmall() { return QZPanelStyle::font(8, 11); }
QFont QZDeclarativeStyle::getFontMedium() { return QZPanelStyle::font(12, 16); }
QFont QZDeclarativeStyle::getFontLarge() { return QZPanelStyle::font(20, 27); }
