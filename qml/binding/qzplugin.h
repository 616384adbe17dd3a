#ifndef QZPLUGIN_H
#define QZPLUGIN_H

#include <QQmlExtensionPlugin>

class QQmlEngine;

/*
 * QZPlugin: the entry of the QML module "Zarvel" (versions 1.0 and 1.1).
 * registerTypes() makes the module's registrations in the order of the type
 * table in qzplugin.cpp; initializeEngine() gives every engine the two style
 * objects as "platformStyle" and "privateStyle" unless the host program has set
 * "platformStyle" already.
 */
class QZPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    explicit QZPlugin(QObject *parent = nullptr);

    void registerTypes(const char *uri) override;
    void initializeEngine(QQmlEngine *engine, const char *uri) override;
};

#endif // QZPLUGIN_H
