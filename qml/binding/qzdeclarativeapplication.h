#ifndef QZDECLARATIVEAPPLICATION_H
#define QZDECLARATIVEAPPLICATION_H

#include "qtzarvelqml_export.h"

#include <QList>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QZDevice;
class QZDeclarativeIndicator;

// The root item of a GUI application; the host finds the application's
// devices through it. Both lists refer to their objects without owning them.
class QTZARVELQML_TEST_EXPORT QZDeclarativeApplication : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Application)
    Q_PROPERTY(QQmlListProperty<QZDevice> devices READ devices)
    Q_PROPERTY(QQmlListProperty<QZDeclarativeIndicator> indicators READ indicators)
    Q_MOC_INCLUDE(<qzdevice.h>)
    Q_MOC_INCLUDE("qzdeclarativeindicator.h")

public:
    explicit QZDeclarativeApplication(QQuickItem *parent = nullptr);

    QQmlListProperty<QZDevice> devices();
    QQmlListProperty<QZDeclarativeIndicator> indicators();
    QList<QZDevice *> deviceList() const { return m_devices; }
    QList<QZDeclarativeIndicator *> indicatorList() const { return m_indicators; }

    Q_INVOKABLE void loadCompleted();

private:
    QList<QZDevice *> m_devices;
    QList<QZDeclarativeIndicator *> m_indicators;
};

#endif // QZDECLARATIVEAPPLICATION_H
