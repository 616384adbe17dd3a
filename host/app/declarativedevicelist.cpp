/*
 * Holds the device rows that QML shows and edits, and fills them from a QML file read as text.
 * Collecting walks from an application's devices down to each connection's address and hands it to
 * addDevice, which merges it into the row with that device name or starts a new row. Reads and
 * edits then go by row and role to the device's address pairs. Views learn of collected devices
 * through model resets, so pointers and indexes kept by a view do not outlive an addDevice call.
 */
#include "declarativedevicelist.h"

#include "deviceitem.h"
#include "hostlogging.h"
#include "qmltextnode.h"

#include <QDebug>

DeclarativeDeviceList::DeclarativeDeviceList(QObject *parent)
    : QAbstractListModel(parent)
{
}

DeclarativeDeviceList::~DeclarativeDeviceList() = default; // devices are children

int DeclarativeDeviceList::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant DeclarativeDeviceList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    return data(index.row(), Roles(role));
}

QVariant DeclarativeDeviceList::data(int index, Roles role) const
{
    // QML can call this overload with a bare row number, so the range is checked here and not only
    // in the overload taking a model index.
    if (index < 0 || index >= m_devices.size())
        return QVariant();
    const DeviceItem *device = m_devices.at(index);
    switch (role) {
    case DevID:
        return device->id();
    case DevOldIP:
        return device->oldIp(1);
    case DevNewIP:
        return device->newIp(0);
    case DevNewIP2:
        return device->newIp(1);
    }
    // Roles outside the enum, such as Qt::DisplayRole, end here with an empty value.
    return QVariant();
}

bool DeclarativeDeviceList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_devices.size())
        return true;
    if (role == DevNewIP)
        m_devices.at(row)->setNewIp(0, value.toString());
    else if (role == DevNewIP2)
        m_devices.at(row)->setNewIp(1, value.toString());
    return true;
}

bool DeclarativeDeviceList::setNewIP(int index, const QVariant &value, Roles role)
{
    // The parameter hides the method of the same name, hence this->.
    return setData(this->index(index, 0), value, role);
}

Qt::ItemFlags DeclarativeDeviceList::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QHash<int, QByteArray> DeclarativeDeviceList::roleNames() const
{
    return {{DevID, "deviceID"}, {DevOldIP, "devOldIP"}, {DevNewIP, "devNewIP"}, {DevNewIP2, "devNewIP2"}};
}

void DeclarativeDeviceList::addDevice(const QString &id, const QString &oldIp, const QString &newIp)
{
    // The reset covers both outcomes, a new row and a changed one; the list and its items may
    // change only between the begin and end calls.
    beginResetModel();
    DeviceItem *existing = nullptr;
    for (DeviceItem *device : std::as_const(m_devices)) {
        if (device->id() == id) {
            existing = device;
            break;
        }
    }
    if (existing)
        existing->addIp(oldIp, newIp);
    else
        m_devices.append(new DeviceItem(id, oldIp, newIp, this));
    endResetModel();
}

void DeclarativeDeviceList::reset()
{
    beginResetModel();
    endResetModel();
}

void DeclarativeDeviceList::collectApplicationDevices(const QmlTextNode &root)
{
    for (const QmlTextNode *application : root.children(QStringLiteral("Application"))) {
        const QmlTextNode *devices = application->child(QStringLiteral("devices"));
        if (!devices)
            continue;
        for (const QmlTextNode *device : devices->children(QStringLiteral("Device"))) {
            QString name;
            // A Device without a name keeps the empty string as its id, so all unnamed devices
            // share one row.
            if (const QmlTextNode *nameNode = device->child(QStringLiteral("name")))
                name = nameFromQmlValue(nameNode->value());
            collectConnectionIps(name, device->child(QStringLiteral("connection")));
        }
    }
}

bool DeclarativeDeviceList::collectConnectionIps(const QString &deviceName, const QmlTextNode *connection)
{
    return collectConnectionIps(deviceName, connection, 0);
}

bool DeclarativeDeviceList::collectConnectionIps(const QString &deviceName, const QmlTextNode *connection,
                                                 int depth)
{
    // Redundant groups nest one level in practice; a file nesting them without
    // end is not followed all the way down.
    constexpr int MaxGroupDepth = 32;
    // Null arrives here for a Device without a connection. Depths 0 to 32 are followed, and a
    // group at depth 33 is refused.
    if (!connection || depth > MaxGroupDepth)
        return false;
    if (connection->name() == QLatin1String("RedundantConnection")) {
        QList<QmlTextNode *> candidates;
        if (const QmlTextNode *members = connection->child(QStringLiteral("connections")))
            candidates = members->children();
        candidates += connection->children();
        bool found = false;
        for (const QmlTextNode *candidate : std::as_const(candidates))
            found = collectConnectionIps(deviceName, candidate, depth + 1) || found;
        return found;
    }
    const QmlTextNode *ip = connection->child(QStringLiteral("ip"));
    if (!ip)
        return false;
    const QString address = addressFromQmlValue(ip->value());
    // Old and new address start out equal, which means no redirection until the new one is edited.
    addDevice(deviceName, address, address);
    qCDebug(lcOstrandApp).noquote() << "IP found" << deviceName + QStringLiteral(": ") + address;
    return true;
}

namespace {

QString dropStatementEnd(QString text)
{
    // "ip: '10.0.0.1' ; ;" ends in two statements' semicolons.
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    return text;
}

} // namespace

QString nameFromQmlValue(const QString &value)
{
    // Works on a copy, as remove() changes the string in place. Single quotes stay in a name,
    // unlike in an address.
    return dropStatementEnd(QString(value).remove(QLatin1Char('"')));
}

QString addressFromQmlValue(const QString &value)
{
    // "ip: '127.0.0.1'; port: 6000" reads as the value "'127.0.0.1';".
    return dropStatementEnd(QString(value).remove(QLatin1Char('"')).remove(QLatin1Char('\'')));
}
