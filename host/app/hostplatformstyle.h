#ifndef HOSTPLATFORMSTYLE_H
#define HOSTPLATFORMSTYLE_H

#include "qzpanelpalette.h"
#include "qzpanelstyle.h"

#include <QColor>
#include <QFont>

/*
 * The getters behind each front panel's "platformStyle": the panel palette,
 * which every model shares, and the three standard fonts from the model's own
 * size table. Not a QObject: each model's style class declares its
 * QML-visible properties with QZ_PANEL_STYLE_PROPERTIES, read through these
 * getters.
 */
class HostPlatformStyle : public QZPanelPalette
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
