/*
 * Declares font and text helpers and defines the panel colours as inline functions. Each colour
 * call builds a fresh QColor from its text, so callers get values and share no state. The role
 * colours at the top repeat values of the named colours below instead of calling them, so a change
 * to one has to be made in the other as well.
 */
#ifndef HOSTSTYLE_P_H
#define HOSTSTYLE_P_H

#include <QColor>
#include <QFont>
#include <QString>

// What the host's panel styles share: the panel palette, the fonts and the
// text operations of the plug-in's own style objects.
namespace HostStyle {

// Both sizes are plain ints, so swapped arguments compile without complaint: points first, then
// pixels.
QFont font(int pointSize, int pixelSize);
int textWidth(const QString &text, const QFont &font);
int fontHeight(const QFont &font);
// The font comes by value, so the caller's own font is not altered.
QFont matchFontPixelSizeToTextAndSize(QFont font, const QString &str, int width, int height);
QString qrealToString(qreal value, int decimalPlaces);

// Same value as colorZarvelGray.
inline QColor colorBackground() { return QColor(QStringLiteral("#707173")); }
inline QColor colorBackgroundText() { return QColor(QStringLiteral("#FFFFFF")); }
// Border and foreground share the value of colorZarvelProcessBlack, which is not the pure black of
// colorZarvelBlack.
inline QColor colorBorder() { return QColor(QStringLiteral("#211E1C")); }
inline QColor colorForeground() { return QColor(QStringLiteral("#211E1C")); }
inline QColor colorForegroundText() { return QColor(QStringLiteral("#FFFFFF")); }
inline QColor colorForegroundTextDark() { return QColor(QStringLiteral("#000000")); }
// Same value as colorZarvelOrange.
inline QColor colorHighlighted() { return QColor(QStringLiteral("#F37321")); }
// Same value as colorZarvelBlue.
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

} // namespace HostStyle

#endif // HOSTSTYLE_P_H
