#ifndef HOSTPLATFORMSTYLE_H
#define HOSTPLATFORMSTYLE_H

#include "qzpanelstyle.h"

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

    QColor getColorBackground() const { return QZPanelStyle::colorBackground(); }
    QColor getColorBackgroundText() const { return QZPanelStyle::colorBackgroundText(); }
    QColor getColorBorder() const { return QZPanelStyle::colorBorder(); }
    QColor getColorForeground() const { return QZPanelStyle::colorForeground(); }
    QColor getColorForegroundText() const { return QZPanelStyle::colorForegroundText(); }
    QColor getColorForegroundTextDark() const { return QZPanelStyle::colorForegroundTextDark(); }
    QColor getColorHighlighted() const { return QZPanelStyle::colorHighlighted(); }
    QColor getColorIndicator() const { return QZPanelStyle::colorIndicator(); }
    QColor getColorZarvelRed() const { return QZPanelStyle::colorZarvelRed(); }
    QColor getColorZarvelGray() const { return QZPanelStyle::colorZarvelGray(); }
    QColor getColorZarvelBlack() const { return QZPanelStyle::colorZarvelBlack(); }
    QColor getColorZarvelWhite() const { return QZPanelStyle::colorZarvelWhite(); }
    QColor getColorZarvelOrange() const { return QZPanelStyle::colorZarvelOrange(); }
    QColor getColorZarvelGreen() const { return QZPanelStyle::colorZarvelGreen(); }
    QColor getColorZarvelBlue() const { return QZPanelStyle::colorZarvelBlue(); }
    QColor getColorZarvelSilver() const { return QZPanelStyle::colorZarvelSilver(); }
    QColor getColorZarvelProcessBlack() const { return QZPanelStyle::colorZarvelProcessBlack(); }
    QColor getColorZarvelLightGray421() const { return QZPanelStyle::colorZarvelLightGray421(); }
    QColor getColorZarvelForestGreen342() const { return QZPanelStyle::colorZarvelForestGreen342(); }
    QColor getColorZarvelRed202() const { return QZPanelStyle::colorZarvelRed202(); }
    QColor getColorZarvelRed186() const { return QZPanelStyle::colorZarvelRed186(); }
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
    static QFont fontOf(const FontSize &size) { return QZPanelStyle::font(size.pointSize, size.pixelSize); }

    FontSizes m_fontSizes;
};

#endif // HOSTPLATFORMSTYLE_H
