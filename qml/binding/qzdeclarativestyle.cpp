#include "qzdeclarativestyle.h"

#include <QGlobalStatic>

namespace {

Q_GLOBAL_STATIC(QZDeclarativeStyle, s_style)

// Family and sizes shared by the three standard fonts: the point size first, then
// the pixel size, which replaces it (the fonts are specified in pixels).
QFont makeFont(int pointSize, int pixelSize)
{
    QFont font(QStringLiteral("Arial Unicode MS"), pointSize);
    font.setPixelSize(pixelSize);
    return font;
}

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

QColor QZDeclarativeStyle::getColorBackground() const { return QColor(QStringLiteral("#707173")); }
QColor QZDeclarativeStyle::getColorBackgroundText() const { return QColor(QStringLiteral("#FFFFFF")); }
QColor QZDeclarativeStyle::getColorBorder() const { return QColor(QStringLiteral("#211E1C")); }
QColor QZDeclarativeStyle::getColorForeground() const { return QColor(QStringLiteral("#211E1C")); }
QColor QZDeclarativeStyle::getColorForegroundText() const { return QColor(QStringLiteral("#FFFFFF")); }
QColor QZDeclarativeStyle::getColorForegroundTextDark() const { return QColor(QStringLiteral("#000000")); }
QColor QZDeclarativeStyle::getColorHighlighted() const { return QColor(QStringLiteral("#F37321")); }
QColor QZDeclarativeStyle::getColorIndicator() const { return QColor(QStringLiteral("#005A84")); }
QColor QZDeclarativeStyle::getColorZarvelRed() const { return QColor(QStringLiteral("#92062A")); }
QColor QZDeclarativeStyle::getColorZarvelGray() const { return QColor(QStringLiteral("#707173")); }
QColor QZDeclarativeStyle::getColorZarvelBlack() const { return QColor(QStringLiteral("#000000")); }
QColor QZDeclarativeStyle::getColorZarvelWhite() const { return QColor(QStringLiteral("#FFFFFF")); }
QColor QZDeclarativeStyle::getColorZarvelOrange() const { return QColor(QStringLiteral("#F37321")); }
QColor QZDeclarativeStyle::getColorZarvelGreen() const { return QColor(QStringLiteral("#008752")); }
QColor QZDeclarativeStyle::getColorZarvelBlue() const { return QColor(QStringLiteral("#005A84")); }
QColor QZDeclarativeStyle::getColorZarvelSilver() const { return QColor(QStringLiteral("#B1B3B4")); }
QColor QZDeclarativeStyle::getColorZarvelProcessBlack() const { return QColor(QStringLiteral("#211E1C")); }
QColor QZDeclarativeStyle::getColorZarvelLightGray421() const { return QColor(QStringLiteral("#BFBAAF")); }
QColor QZDeclarativeStyle::getColorZarvelForestGreen342() const { return QColor(QStringLiteral("#006B54")); }
QColor QZDeclarativeStyle::getColorZarvelRed202() const { return QColor(QStringLiteral("#8C2633")); }
QColor QZDeclarativeStyle::getColorZarvelRed186() const { return QColor(QStringLiteral("#CE1126")); }

QFont QZDeclarativeStyle::getFontSmall() { return makeFont(8, 11); }
QFont QZDeclarativeStyle::getFontMedium() { return makeFont(12, 16); }
QFont QZDeclarativeStyle::getFontLarge() { return makeFont(20, 27); }
