#ifndef HOSTPLATFORMSTYLE_H
#define HOSTPLATFORMSTYLE_H

#include "hoststyle_p.h"

#include <QColor>
#include <QFont>

/*
 * The getters behind each front panel's "platformStyle": the panel palette,
 * which every model shares, and the three standard fonts from the model's own
 * size table. Not a QObject: each model's style class declares its
 * QML-visible properties itself and reads them through these getters.
 */
class HostPlatformStyle
{
public:
    struct FontSize
    {
        int pointSize;
        int pixelSize;
    };
    struct FontSizes
    {
        FontSize small;
        FontSize medium;
        FontSize large;
    };

    QColor getColorBackground() const { return HostStyle::colorBackground(); }
    QColor getColorBackgroundText() const { return HostStyle::colorBackgroundText(); }
    QColor getColorBorder() const { return HostStyle::colorBorder(); }
    QColor getColorForeground() const { return HostStyle::colorForeground(); }
    QColor getColorForegroundText() const { return HostStyle::colorForegroundText(); }
    QColor getColorForegroundTextDark() const { return HostStyle::colorForegroundTextDark(); }
    QColor getColorHighlighted() const { return HostStyle::colorHighlighted(); }
    QColor getColorIndicator() const { return HostStyle::colorIndicator(); }
    QColor getColorZarvelRed() const { return HostStyle::colorZarvelRed(); }
    QColor getColorZarvelGray() const { return HostStyle::colorZarvelGray(); }
    QColor getColorZarvelBlack() const { return HostStyle::colorZarvelBlack(); }
    QColor getColorZarvelWhite() const { return HostStyle::colorZarvelWhite(); }
    QColor getColorZarvelOrange() const { return HostStyle::colorZarvelOrange(); }
    QColor getColorZarvelGreen() const { return HostStyle::colorZarvelGreen(); }
    QColor getColorZarvelBlue() const { return HostStyle::colorZarvelBlue(); }
    QColor getColorZarvelSilver() const { return HostStyle::colorZarvelSilver(); }
    QColor getColorZarvelProcessBlack() const { return HostStyle::colorZarvelProcessBlack(); }
    QColor getColorZarvelLightGray421() const { return HostStyle::colorZarvelLightGray421(); }
    QColor getColorZarvelForestGreen342() const { return HostStyle::colorZarvelForestGreen342(); }
    QColor getColorZarvelRed202() const { return HostStyle::colorZarvelRed202(); }
    QColor getColorZarvelRed186() const { return HostStyle::colorZarvelRed186(); }
    QFont getFontSmall() const { return fontOf(m_fontSizes.small); }
    QFont getFontMedium() const { return fontOf(m_fontSizes.medium); }
    QFont getFontLarge() const { return fontOf(m_fontSizes.large); }

    const FontSizes &fontSizes() const { return m_fontSizes; }

protected:
    explicit HostPlatformStyle(const FontSizes &fontSizes)
        : m_fontSizes(fontSizes)
    {
    }
    ~HostPlatformStyle() = default;
    void setFontSizes(const FontSizes &fontSizes) { m_fontSizes = fontSizes; }

private:
    static QFont fontOf(const FontSize &size) { return HostStyle::font(size.pointSize, size.pixelSize); }

    FontSizes m_fontSizes;
};

#endif // HOSTPLATFORMSTYLE_H
