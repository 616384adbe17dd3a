#ifndef HOSTPANELPLATFORMSTYLE_H
#define HOSTPANELPLATFORMSTYLE_H

#include "hostplatformstyle.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

/*
 * The singleton PlatformStyle of the module Simulator: the panel palette and
 * the standard fonts of the front panel's platform, for the host's own QML.
 * It follows the platform the view properties name; a platform without host
 * styles gets the Tamber values, which are those of the plug-in's own style.
 * GUI applications keep reading the context property "platformStyle".
 */
class HostPanelPlatformStyle : public QObject, public HostPlatformStyle
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PlatformStyle)
    QML_SINGLETON
    Q_PROPERTY(QColor colorBackground READ getColorBackground NOTIFY styleChanged)
    Q_PROPERTY(QColor colorBackgroundText READ getColorBackgroundText NOTIFY styleChanged)
    Q_PROPERTY(QColor colorBorder READ getColorBorder NOTIFY styleChanged)
    Q_PROPERTY(QColor colorForeground READ getColorForeground NOTIFY styleChanged)
    Q_PROPERTY(QColor colorForegroundText READ getColorForegroundText NOTIFY styleChanged)
    Q_PROPERTY(QColor colorForegroundTextDark READ getColorForegroundTextDark NOTIFY styleChanged)
    Q_PROPERTY(QColor colorHighlighted READ getColorHighlighted NOTIFY styleChanged)
    Q_PROPERTY(QColor colorIndicator READ getColorIndicator NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelRed READ getColorZarvelRed NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelGray READ getColorZarvelGray NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelBlack READ getColorZarvelBlack NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelWhite READ getColorZarvelWhite NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelOrange READ getColorZarvelOrange NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelGreen READ getColorZarvelGreen NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelBlue READ getColorZarvelBlue NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelSilver READ getColorZarvelSilver NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelProcessBlack READ getColorZarvelProcessBlack NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelLightGray421 READ getColorZarvelLightGray421 NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelForestGreen342 READ getColorZarvelForestGreen342 NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelRed202 READ getColorZarvelRed202 NOTIFY styleChanged)
    Q_PROPERTY(QColor colorZarvelRed186 READ getColorZarvelRed186 NOTIFY styleChanged)
    Q_PROPERTY(QFont fontSmall READ getFontSmall NOTIFY styleChanged)
    Q_PROPERTY(QFont fontMedium READ getFontMedium NOTIFY styleChanged)
    Q_PROPERTY(QFont fontLarge READ getFontLarge NOTIFY styleChanged)

public:
    explicit HostPanelPlatformStyle(QObject *parent = nullptr);

Q_SIGNALS:
    void styleChanged();

private:
    void followPlatform();
};

#endif // HOSTPANELPLATFORMSTYLE_H
