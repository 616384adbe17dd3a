#ifndef QZPLUGIN_H
#define QZPLUGIN_H

#include <QQmlEngineExtensionPlugin>

class QQmlEngine;

/*
 * QZPlugin: the entry of the QML module "Zarvel" (versions 1.0 and 1.1). The
 * module's types register themselves when the library loads (the build
 * generates their registration from the classes' QML declarations);
 * initializeEngine() gives every engine the two style objects as
 * "platformStyle" and "privateStyle" unless the host program has set
 * "platformStyle" already.
 */
class QZPlugin : public QQmlEngineExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlEngineExtensionInterface_iid)

public:
    explicit QZPlugin(QObject *parent = nullptr);

    void initializeEngine(QQmlEngine *engine, const char *uri) override;
};

#endif // QZPLUGIN_H
