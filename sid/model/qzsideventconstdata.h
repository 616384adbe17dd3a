#ifndef QZSIDEVENTCONSTDATA_H
#define QZSIDEVENTCONSTDATA_H

#include "qtzarvelsid_export.h"

#include <QList>
#include <QSharedData>
#include <QString>
#include <QVariant>

class QZSidEvent;

/*
 * The immutable record of an event-status item: the event list's names,
 * protocol handles and security levels, with the attribute, event, command
 * and error records the reader made. Shared through
 * QExplicitlySharedDataPointer by every QZSidEvent made from it.
 *
 * Public fields, never changed after construction. The record owns the
 * records in its four lists and deletes them with itself; a list passed to the
 * full constructor hands its records over.
 */
class QTZARVELSID_EXPORT QZSidEventConstData : public QSharedData
{
public:
    // One attribute that every event of the list carries. A const attribute
    // has one fixed value per event, given in the definition; a non-const one
    // is sent by the control with every active event. The type is the name of
    // the attribute's type element ("Integer", "Boolean", "String", "ZGTime",
    // "BitVector" or any other text); the size is the byte count of an
    // "Integer".
    class QTZARVELSID_EXPORT AttributeConstData
    {
    public:
        AttributeConstData(const QString &name, bool isConst, const QString &description,
                           const QString &type, quint32 size);
        virtual ~AttributeConstData();
        virtual int byteSize() const;

        QString m_name;
        bool m_isConst = false;
        QString m_description;
        QString m_type;
        quint32 m_size = 0;
    };

    // One event definition. The constant values hold one value per const
    // attribute of type "Integer", "Boolean" or "String", in attribute order.
    class QTZARVELSID_EXPORT EventConstData
    {
    public:
        EventConstData(quint32 identifier, const QString &description, const QString &constantDescription,
                       const QList<QVariant> &constantAttributeValues);
        virtual ~EventConstData();
        virtual int byteSize() const;

        quint32 m_identifier = 0;
        QString m_description;
        QString m_constantDescription;
        QList<QVariant> m_constantAttributeValues;
    };

    class QTZARVELSID_EXPORT CommandConstData
    {
    public:
        CommandConstData(const QString &name, quint32 invokeValue, const QString &selector);
        virtual ~CommandConstData();
        virtual int byteSize() const;

        QString m_name;
        quint32 m_invokeValue = 0;
        QString m_selector;
    };

    class QTZARVELSID_EXPORT ErrorConstData
    {
    public:
        ErrorConstData(const QString &description, int value);
        virtual ~ErrorConstData();
        virtual int byteSize() const;

        QString m_description;
        int m_value = 0;
    };

    explicit QZSidEventConstData(const QString &name);
    QZSidEventConstData(const QString &name, const QString &commandName, const QString &commandAllName,
                        quint32 listHandle, quint32 stateHandle, quint32 commandHandle, quint32 selectorHandle,
                        int readSecurityLevel, int writeSecurityLevel,
                        const QList<AttributeConstData *> &attributes, const QList<EventConstData *> &events,
                        const QList<CommandConstData *> &commands, const QList<ErrorConstData *> &errors,
                        bool valid);
    QZSidEventConstData(const QZSidEventConstData &) = delete;
    QZSidEventConstData &operator=(const QZSidEventConstData &) = delete;
    virtual ~QZSidEventConstData();

    virtual int byteSize() const;
    // A new event object without parent sharing this record, with one entry
    // per event record.
    QZSidEvent *createObject() const;

    QString m_name;
    QString m_commandName = QStringLiteral("");
    QString m_commandAllName = QStringLiteral("");
    quint32 m_listHandle = 0;
    quint32 m_stateHandle = 0;
    quint32 m_commandHandle = 0;
    quint32 m_selectorHandle = 0;
    int m_readSecurityLevel = 0;
    int m_writeSecurityLevel = 0;
    bool m_valid = false;
    QList<AttributeConstData *> m_attributes;
    QList<EventConstData *> m_events;
    QList<CommandConstData *> m_commands;
    QList<ErrorConstData *> m_errors;
};

#endif // QZSIDEVENTCONSTDATA_H
