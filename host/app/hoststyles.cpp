/*
 * Maps a platform name to its pair of style objects and publishes them to a QML context. Names are
 * compared exactly, including case.
 */
#include "hoststyles.h"

#include "qzstyleinternalmerrin.h"
#include "qzstyleinternalvantor.h"
#include "qzstylemerrin.h"
#include "qzstylevantor.h"

#include <QQmlContext>

#include <memory>

namespace {

// The static belongs to the instantiation, so each T gets its own object, made on first use.
// Callers borrow the pointer and must not delete it.
template <class T>
T *processStyle()
{
    // Stateless objects: one of each serves every GUI application run.
    static const std::unique_ptr<T> style = std::make_unique<T>();
    return style.get();
}

} // namespace

HostStyles HostStyles::forPlatform(const QString &platform)
{
    if (platform == QLatin1String("Quillon"))
        return {processStyle<QZStyleMerrin>(), processStyle<QZStyleInternalMerrin>()};
    if (platform == QLatin1String("Tamber"))
        return {processStyle<QZStyleVantor>(), processStyle<QZStyleInternalVantor>()};
    return {};
}

const HostPlatformStyle &HostStyles::platformValues(const QString &platform)
{
    if (platform == QLatin1String("Quillon"))
        return *processStyle<QZStyleMerrin>();
    // Unlike forPlatform, any other name gets an object here, so the reference is always valid.
    return *processStyle<QZStyleVantor>();
}

bool HostStyles::apply(QQmlContext *context, const QString &platform)
{
    const HostStyles styles = forPlatform(platform);
    // Testing one pointer is enough, as forPlatform sets both or neither.
    if (!context || !styles.platformStyle)
        return false;
    context->setContextProperty(QStringLiteral("platformStyle"), styles.platformStyle);
    context->setContextProperty(QStringLiteral("privateStyle"), styles.privateStyle);
    return true;
}
