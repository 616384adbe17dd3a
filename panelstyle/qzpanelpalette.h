#ifndef QZPANELPALETTE_H
#define QZPANELPALETTE_H

#include "qzpanelstyle.h"

#include <QColor>

// Every style object QML reads as "platformStyle" (the plug-in's own, the
// host's per-model ones and the host's PlatformStyle singleton) offers the
// same palette under the same names. The names are listed once here: each
// entry Name gives the getter getColorName(), reading
// QZPanelStyle::colorName(), and the QML property colorName.
#define QZ_PANEL_PALETTE_COLORS(X, change)                                                                  \
    X(Background, change)                                                                                    \
    X(BackgroundText, change)                                                                                \
    X(Border, change)                                                                                        \
    X(Foreground, change)                                                                                    \
    X(ForegroundText, change)                                                                                \
    X(ForegroundTextDark, change)                                                                            \
    X(Highlighted, change)                                                                                   \
    X(Indicator, change)                                                                                     \
    X(ZarvelRed, change)                                                                                     \
    X(ZarvelGray, change)                                                                                    \
    X(ZarvelBlack, change)                                                                                   \
    X(ZarvelWhite, change)                                                                                   \
    X(ZarvelOrange, change)                                                                                  \
    X(ZarvelGreen, change)                                                                                   \
    X(ZarvelBlue, change)                                                                                    \
    X(ZarvelSilver, change)                                                                                  \
    X(ZarvelProcessBlack, change)                                                                            \
    X(ZarvelLightGray421, change)                                                                            \
    X(ZarvelForestGreen342, change)                                                                          \
    X(ZarvelRed202, change)                                                                                  \
    X(ZarvelRed186, change)

#define QZ_PANEL_PALETTE_GETTER(Name, change)                                                                \
    QColor getColor##Name() const { return QZPanelStyle::color##Name(); }
#define QZ_PANEL_PALETTE_PROPERTY(Name, change) Q_PROPERTY(QColor color##Name READ getColor##Name change)

// The QML properties of a style object: the palette, then the three standard
// fonts (read through getFontSmall(), getFontMedium() and getFontLarge(),
// which each class gives). `change` is CONSTANT, or NOTIFY and the signal of
// a style whose fonts follow the platform.
#define QZ_PANEL_STYLE_PROPERTIES(change)                                                                    \
    QZ_PANEL_PALETTE_COLORS(QZ_PANEL_PALETTE_PROPERTY, change)                                               \
    Q_PROPERTY(QFont fontSmall READ getFontSmall change)                                                     \
    Q_PROPERTY(QFont fontMedium READ getFontMedium change)                                                   \
    Q_PROPERTY(QFont fontLarge READ getFontLarge change)

// The palette's getters, for a style object to derive from.
class QZPanelPalette
{
public:
    QZ_PANEL_PALETTE_COLORS(QZ_PANEL_PALETTE_GETTER, )

protected:
    QZPanelPalette() = default;
    ~QZPanelPalette() = default;
};

#endif // QZPANELPALETTE_H
