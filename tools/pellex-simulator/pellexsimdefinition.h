#ifndef PELLEXSIMDEFINITION_H
#define PELLEXSIMDEFINITION_H

#include <QByteArray>
#include <QList>
#include <QString>

// What the simulator needs to know of an interface-definition XML: the data
// items with their handles and wire layouts, the event lists with their handles,
// and the application identifier. It is a reader of its own, deliberately
// independent of the client's readers.
class PellexSimDefinition
{
public:
    struct Item {
        QString name;
        quint32 handle = 0;
        quint8 typeCode = 0;
        int valueSize = 0; // -1: string
        // A string's maximum size in bytes, its terminating 0 byte counted
        // (12 when the definition gives none, as a client reads it); 0: none.
        int maxSize = 0;
        QByteArray initialValue;
        int readLevel = 0;
        int writeLevel = 0;
        int access = 0; // a PellexSimWire::Access
        bool lenientType = false; // function invoke items and event commands
    };
    struct EventList {
        QString name;
        quint32 listHandle = 0;
        quint32 stateHandle = 0;
        quint32 commandHandle = 0;
        quint32 selectorHandle = 0;
        int numberOfEvents = 0;
        int readLevel = 0;
        int writeLevel = 0;
    };

    // False when the XML is malformed; what was read before the error is kept.
    bool parse(const QByteArray &xml);

    QString errorString() const { return m_error; }
    QString applicationIdentifier() const { return m_applicationId; }
    QList<Item> items() const { return m_items; }
    QList<EventList> eventLists() const { return m_eventLists; }

    // The PellexSimWire::Access the text names (ReadOnly when absent).
    static int accessFromText(const QString &text, bool present);

private:
    QList<Item> m_items;
    QList<EventList> m_eventLists;
    QString m_applicationId;
    QString m_error;
};

#endif // PELLEXSIMDEFINITION_H
