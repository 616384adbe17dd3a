/*
 * Keeps the generated type registration linked in and puts the shared style objects into an
 * engine's root context, which does not take ownership of them.
 */
#include "qzplugin.h"

#include "qzdeclarativestyle.h"
#include "qzdeclarativestyleinternal.h"
#include "qzqmllogging_p.h"

#include <QQmlContext>
#include <QQmlEngine>

// The registration the build generates from the module's classes.
extern void qml_register_types_Zarvel();

QZPlugin::QZPlugin(QObject *parent)
    : QQmlEngineExtensionPlugin(parent)
{
    // Keeps the generated registration linked in; it runs when the library loads.
    volatile auto registration = &qml_register_types_Zarvel;
    Q_UNUSED(registration)
}

void QZPlugin::initializeEngine(QQmlEngine *engine, const char *uri)
{
    Q_UNUSED(uri)
    QQmlContext *root = engine->rootContext();
    const QVariant current = root->contextProperty(QStringLiteral("platformStyle"));
    // A name never set gives an invalid variant. A null object pointer counts as unset too, so the
    // plug-in's styles then replace it.
    const bool unset = !current.isValid() || current.isNull()
                       || (current.canConvert<QObject *>() && !current.value<QObject *>());
    if (!unset) {
        qCDebug(lcZarvelQml) << "platformStyle set by the host; the plug-in's styles stay unused";
        // Leaves privateStyle out as well, even if the host set only platformStyle.
        return;
    }
    root->setContextProperty(QStringLiteral("platformStyle"), QZDeclarativeStyle::instance());
    root->setContextProperty(QStringLiteral("privateStyle"), QZDeclarativeStyleInternal::instance());
}
