#ifndef QZPANELSTYLE_H
#define QZPANELSTYLE_H

#include <QColor>
#include <QFont>
#include <QString>

// The panel palette, the standard fonts and the text operations, declared once
// for the plug-in's style objects and the host's per-model styles alike.
namespace QZPanelStyle {

// Family "Arial Unicode MS" at the point size, then the pixel size, which
// replaces it: the standard fonts are specified in pixels.
QFont font(int pointSize, int pixelSize);
// Width of the whole text in the font, plus 1.
int textWidth(const QString &text, const QFont &font);
int fontHeight(const QFont &font);
// The font made small enough (one pixel or point at a time, down to 1) for the
// text to fit width x height; 0 means no limit, negative sizes count as
// positive. A pixel-sized font shrinks only in pixels, a point-sized one only
// in points.
QFont matchFontPixelSizeToTextAndSize(QFont font, const QString &str, int width, int height);
// Fixed-point text with the given decimals and without the minus sign of a
// negative zero ("-0.00" becomes "0.00").
QString qrealToString(qreal value, int decimalPlaces);

inline QColor colorBackground() { return QColor(QStringLiteral("#707173")); }
inline QColor colorBackgroundText() { return QColor(QStringLiteral("#FFFFFF")); }
inline QColor colorBorder() { return QColor(QStringLiteral("#211E1C")); }
inline QColor colorForeground() { return QColor(QStringLiteral("#211E1C")); }
inline QColor colorForegroundText() { return QColor(QStringLiteral("#FFFFFF")); }
inline QColor colorForegroundTextDark() { return QColor(QStringLiteral("#000000")); }
inline QColor colorHighlighted() { return QColor(QStringLiteral("#F37321")); }
inline QColor colorIndicator() { return QColor(QStringLiteral("#005A84")); }
inline QColor colorZarvelRed() { return QColor(QStringLiteral("#92062A")); }
inline QColor colorZarvelGray() { return QColor(QStringLiteral("#707173")); }
inline QColor colorZarvelBlack() { return QColor(QStringLiteral("#000000")); }
inline QColor colorZarvelWhite() { return QColor(QStringLiteral("#FFFFFF")); }
inline QColor colorZarvelOrange() { return QColor(QStringLiteral("#F37321")); }
inline QColor colorZarvelGreen() { return QColor(QStringLiteral("#008752")); }
inline QColor colorZarvelBlue() { return QColor(QStringLiteral("#005A84")); }
inline QColor colorZarvelSilver() { return QColor(QStringLiteral("#B1B3B4")); }
inline QColor colorZarvelProcessBlack() { return QColor(QStringLiteral("#211E1C")); }
inline QColor colorZarvelLightGray421() { return QColor(QStringLiteral("#BFBAAF")); }
inline QColor colorZarvelForestGreen342() { return QColor(QStringLiteral("#006B54")); }
inline QColor colorZarvelRed202() { return QColor(QStringLiteral("#8C2633")); }
inline QColor colorZarvelRed186() { return QColor(QStringLiteral("#CE1126")); }

} // namespace QZPanelStyle

#endif // QZPANELSTYLE_H
