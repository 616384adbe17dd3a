#ifndef DEVICEITEM_H
#define DEVICEITEM_H

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

/*
 * DeviceItem: one device of a GUI application with the addresses its
 * connections use, each paired with the address it is to be redirected to.
 * Entry 0 is the first address found (a redundant device has two or more).
 * Every address is kept in its normal form (QZIpAddress::normalForm).
 */
class DeviceItem : public QObject
{
    Q_OBJECT

public:
    DeviceItem(const QString &id, const QString &oldIp, const QString &newIp, QObject *parent = nullptr);

    QString id() const { return m_id; }
    int count() const { return int(m_entries.size()); }
    // The entry's addresses; empty for an index outside the list.
    QString oldIp(int index) const;
    QString newIp(int index) const;
    // Changes the new address of an entry inside the list; nothing otherwise.
    void setNewIp(int index, const QString &address);
    // Updates the entry with that old address, or appends a new entry.
    void addIp(const QString &oldIp, const QString &newIp);

private:
    QString m_id;
    QList<QPair<QString, QString>> m_entries;
};

#endif // DEVICEITEM_H
