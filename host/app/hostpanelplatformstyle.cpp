/*
 * Loads the font sizes of the current platform at construction and again at each platform change.
 */
#include "hostpanelplatformstyle.h"

#include "hoststyles.h"
#include "viewproperties.h"

HostPanelPlatformStyle::HostPanelPlatformStyle(QObject *parent)
    : QObject(parent)
    , HostPlatformStyle(HostStyles::platformValues(viewProperties()->platform()).fontSizes())
{
    connect(viewProperties(), &ViewProperties::platformChanged, this, &HostPanelPlatformStyle::followPlatform);
}

void HostPanelPlatformStyle::followPlatform()
{
    setFontSizes(HostStyles::platformValues(viewProperties()->platform()).fontSizes());
    // Comes after the sizes are stored, because bindings read the fonts again on this signal.
    Q_EMIT styleChanged();
}
