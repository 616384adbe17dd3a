#ifndef DECLARATIVEDEVICELIST_H
#define DECLARATIVEDEVICELIST_H

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class DeviceItem;
class QmlTextNode;

/*
 * DeclarativeDeviceList: the devices of a GUI application and their address
 * pairs, one row per device, as the override pop-up shows and edits them (QML
 * type DeviceListModel of the module Simulator). The model owns its devices.
 *
 * Roles: 33 "deviceID", 34 "devOldIP" (the old address of the second entry),
 * 35 "devNewIP" (new address of entry 0), 36 "devNewIP2" (of entry 1, the
 * second connection of a redundant device).
 */
class DeclarativeDeviceList : public QAbstractListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DeviceListModel)

public:
    enum Roles { DevID = 33, DevOldIP = 34, DevNewIP = 35, DevNewIP2 = 36 };
    Q_ENUM(Roles)

    explicit DeclarativeDeviceList(QObject *parent = nullptr);
    ~DeclarativeDeviceList() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QVariant data(int index, Roles role) const;
    Q_INVOKABLE bool setNewIP(int index, const QVariant &value, Roles role);

    // Adds an address pair to the device of that id, or a new device.
    void addDevice(const QString &id, const QString &oldIp, const QString &newIp);
    // Makes views read everything again.
    void reset();
    const QList<DeviceItem *> &devices() const { return m_devices; }

    // Finds the devices of a GUI application's main QML file read as text: every
    // Device in the "devices" of a top-level Application, with the "ip" of its
    // connection (every member of a redundant connection).
    void collectApplicationDevices(const QmlTextNode &root);
    // Adds the addresses of one connection node; false when it names none.
    bool collectConnectionIps(const QString &deviceName, const QmlTextNode *connection);

private:
    bool collectConnectionIps(const QString &deviceName, const QmlTextNode *connection, int depth);

    QList<DeviceItem *> m_devices; // children of the model
};

// The device name written in a Device's "name" value: double quotes, a
// statement's trailing semicolon and surrounding white space dropped.
QString nameFromQmlValue(const QString &value);
// The address written in a connection's "ip" value: quotes, a statement's
// trailing semicolon and surrounding white space dropped.
QString addressFromQmlValue(const QString &value);

#endif // DECLARATIVEDEVICELIST_H
