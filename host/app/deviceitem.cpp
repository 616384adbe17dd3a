/*
 * Keeps a device's address pairs in the order they were added, with the old address as the key.
 * Both sides are normalised on the way in, so lookups compare like with like.
 */
#include "deviceitem.h"

#include <qzipaddress.h>

DeviceItem::DeviceItem(const QString &id, const QString &oldIp, const QString &newIp, QObject *parent)
    : QObject(parent)
    , m_id(id)
{
    m_entries.append({QZIpAddress::normalForm(oldIp), QZIpAddress::normalForm(newIp)});
}

QString DeviceItem::oldIp(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).first : QString();
}

QString DeviceItem::newIp(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).second : QString();
}

void DeviceItem::setNewIp(int index, const QString &address)
{
    // The constructor makes entry 0 only; entry 1 exists once addIp has brought a second,
    // different old address.
    if (index >= 0 && index < m_entries.size())
        m_entries[index].second = QZIpAddress::normalForm(address);
}

void DeviceItem::addIp(const QString &oldIp, const QString &newIp)
{
    const QString oldKey = QZIpAddress::normalForm(oldIp);
    for (auto &entry : m_entries) {
        if (entry.first == oldKey) {
            // Overwrites an edited new address too, while the entry keeps its position.
            entry.second = QZIpAddress::normalForm(newIp);
            return;
        }
    }
    m_entries.append({oldKey, QZIpAddress::normalForm(newIp)});
}
