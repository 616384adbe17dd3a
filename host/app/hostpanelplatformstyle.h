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
    QZ_PANEL_STYLE_PROPERTIES(NOTIFY styleChanged)

public:
    explicit HostPanelPlatformStyle(QObject *parent = nullptr);

Q_SIGNALS:
    void styleChanged();

private:
    void followPlatform();
};

#endif // HOSTPANELPLATFORMSTYLE_H
