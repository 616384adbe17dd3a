#ifndef DEVICEITEM_H
#define DEVICEITEM_H

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// Splits an address at "." dropping empty parts, right-justifies each part to
// three characters with "0" and joins them again: 10.14.2.50 becomes
// 010.014.002.050. The form of the override table's keys; not an address a
// socket may be given (padded parts read as octal).
QString normalizeIpAddress(const QString &address);

/*
 * DeviceItem: one device of a GUI application with the addresses its
 * connections use, each paired with the address it is to be redirected to.
 * Entry 0 is the first address found (a redundant device has two or more).
 * Every address is kept in the normal form of normalizeIpAddress().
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
