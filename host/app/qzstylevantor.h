#ifndef QZSTYLEVANTOR_H
#define QZSTYLEVANTOR_H

#include "hostplatformstyle.h"

#include <QObject>

/*
 * The "platformStyle" of the Tamber front panel: the panel palette and the
 * standard fonts (small 11 px, medium 16 px, large 27 px).
 */
class QZStyleVantor : public QObject, public HostPlatformStyle
{
    Q_OBJECT
    Q_PROPERTY(QColor colorBackground READ getColorBackground CONSTANT)
    Q_PROPERTY(QColor colorBackgroundText READ getColorBackgroundText CONSTANT)
    Q_PROPERTY(QColor colorBorder READ getColorBorder CONSTANT)
    Q_PROPERTY(QColor colorForeground READ getColorForeground CONSTANT)
    Q_PROPERTY(QColor colorForegroundText READ getColorForegroundText CONSTANT)
    Q_PROPERTY(QColor colorForegroundTextDark READ getColorForegroundTextDark CONSTANT)
    Q_PROPERTY(QColor colorHighlighted READ getColorHighlighted CONSTANT)
    Q_PROPERTY(QColor colorIndicator READ getColorIndicator CONSTANT)
    Q_PROPERTY(QColor colorZarvelRed READ getColorZarvelRed CONSTANT)
    Q_PROPERTY(QColor colorZarvelGray READ getColorZarvelGray CONSTANT)
    Q_PROPERTY(QColor colorZarvelBlack READ getColorZarvelBlack CONSTANT)
    Q_PROPERTY(QColor colorZarvelWhite READ getColorZarvelWhite CONSTANT)
    Q_PROPERTY(QColor colorZarvelOrange READ getColorZarvelOrange CONSTANT)
    Q_PROPERTY(QColor colorZarvelGreen READ getColorZarvelGreen CONSTANT)
    Q_PROPERTY(QColor colorZarvelBlue READ getColorZarvelBlue CONSTANT)
    Q_PROPERTY(QColor colorZarvelSilver READ getColorZarvelSilver CONSTANT)
    Q_PROPERTY(QColor colorZarvelProcessBlack READ getColorZarvelProcessBlack CONSTANT)
    Q_PROPERTY(QColor colorZarvelLightGray421 READ getColorZarvelLightGray421 CONSTANT)
    Q_PROPERTY(QColor colorZarvelForestGreen342 READ getColorZarvelForestGreen342 CONSTANT)
    Q_PROPERTY(QColor colorZarvelRed202 READ getColorZarvelRed202 CONSTANT)
    Q_PROPERTY(QColor colorZarvelRed186 READ getColorZarvelRed186 CONSTANT)
    Q_PROPERTY(QFont fontSmall READ getFontSmall CONSTANT)
    Q_PROPERTY(QFont fontMedium READ getFontMedium CONSTANT)
    Q_PROPERTY(QFont fontLarge READ getFontLarge CONSTANT)

public:
    explicit QZStyleVantor(QObject *parent = nullptr);
};

#endif // QZSTYLEVANTOR_H
