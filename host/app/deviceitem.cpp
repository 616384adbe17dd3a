#include "deviceitem.h"

#include <QStringList>

QString normalizeIpAddress(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    QStringList padded;
    padded.reserve(parts.size());
    for (const QString &part : parts)
        padded.append(part.rightJustified(3, QLatin1Char('0')));
    return padded.join(QLatin1Char('.'));
}

DeviceItem::DeviceItem(const QString &id, const QString &oldIp, const QString &newIp, QObject *parent)
    : QObject(parent)
    , m_id(id)
{
    m_entries.append({normalizeIpAddress(oldIp), normalizeIpAddress(newIp)});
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
    if (index >= 0 && index < m_entries.size())
        m_entries[index].second = normalizeIpAddress(address);
}

void DeviceItem::addIp(const QString &oldIp, const QString &newIp)
{
    const QString oldKey = normalizeIpAddress(oldIp);
    for (auto &entry : m_entries) {
        if (entry.first == oldKey) {
            entry.second = normalizeIpAddress(newIp);
            return;
        }
    }
    m_entries.append({oldKey, normalizeIpAddress(newIp)});
}
