/*
 * Makes fonts, measures text, shrinks a font until a text fits and formats numbers, as free
 * functions that share no changing state. Each measurement builds its own QFontMetrics from the
 * font passed in.
 */
#include "qzpanelstyle.h"

#include <QFontMetrics>
#include <QRegularExpression>

namespace QZPanelStyle {

QFont font(int pointSize, int pixelSize)
{
    QFont f(QStringLiteral("Arial Unicode MS"), pointSize);
    f.setPixelSize(pixelSize);
    return f;
}

int textWidth(const QString &text, const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(text) + 1;
}

int fontHeight(const QFont &font)
{
    return QFontMetrics(font).height();
}

QFont matchFontPixelSizeToTextAndSize(QFont font, const QString &str, int width, int height)
{
    width = qAbs(width);
    height = qAbs(height);
    auto tooLarge = [&](const QFont &f) {
        const QSize size = QFontMetrics(f).size(0, str);
        return (width > 0 && size.width() > width) || (height > 0 && size.height() > height);
    };
    // Qt reports -1 for the unit a font was not sized in, so at most one of the two loops does any
    // work.
    if (font.pixelSize() > 1) {
        while (font.pixelSize() > 1 && tooLarge(font))
            font.setPixelSize(font.pixelSize() - 1);
    }
    if (font.pointSize() > 1) {
        while (font.pointSize() > 1 && tooLarge(font))
            font.setPointSize(font.pointSize() - 1);
    }
    return font;
}

QString qrealToString(qreal value, int decimalPlaces)
{
    // A literal point: the text is C-locale fixed-point, "-0", "-0.0", ...
    static const QRegularExpression negativeZero(QStringLiteral("^-0+(\\.0+)?$"));
    QString text = QString::number(value, 'f', decimalPlaces);
    // With two decimals -0.004 prints as "-0.00" and loses its sign; -0.01 does not match the
    // pattern and keeps it.
    if (negativeZero.match(text).hasMatch())
        text.remove(0, 1);
    return text;
}

} // namespace QZPanelStyle
