#ifndef HOSTSTYLES_H
#define HOSTSTYLES_H

#include <QString>

class HostPlatformStyle;
class QObject;
class QQmlContext;

// The host's style objects for a platform: "platformStyle" and
// "privateStyle" for Quillon and Tamber, none (null) for other platforms.
// They live until the end of the process.
struct HostStyles
{
    QObject *platformStyle = nullptr;
    QObject *privateStyle = nullptr;

    static HostStyles forPlatform(const QString &platform);
    // The palette and fonts the platform's panel controls show: its host
    // style's, or for a platform without one the Tamber values, which are
    // those of the plug-in's own style.
    static const HostPlatformStyle &platformValues(const QString &platform);
    // Sets both context properties when the platform has host styles; for
    // any other platform leaves the context alone. Returns whether it set them.
    static bool apply(QQmlContext *context, const QString &platform);
};

#endif // HOSTSTYLES_H
