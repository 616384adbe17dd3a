#ifndef QZSIDFUNCTIONTYPECONSTDATA_H
#define QZSIDFUNCTIONTYPECONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidvariableconstdata.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <QVariant>

class QZSidFunctionType;

/*
 * The immutable record of a control function: the value written to invoke it
 * and the record of the data item it is written to. Shared through
 * QExplicitlySharedDataPointer; public fields, never changed after
 * construction. The base record makes no object.
 */
class QTZARVELSID_EXPORT QZSidFunctionTypeConstData : public QSharedData
{
public:
    QZSidFunctionTypeConstData();
    explicit QZSidFunctionTypeConstData(const QString &name);
    QZSidFunctionTypeConstData(const QString &name,
                               const QExplicitlySharedDataPointer<QZSidVariableConstData> &invokeDataItemData,
                               const QVariant &invokeValue, bool valid);
    virtual ~QZSidFunctionTypeConstData();

    // A new function object of this record's kind, without parent, sharing
    // this record; null for the base record.
    virtual QZSidFunctionType *createObject() const;
    virtual int byteSize() const;

    QString m_name;
    QVariant m_invokeValue;
    // Record of the invoke data item, of any variable kind; may be empty.
    QExplicitlySharedDataPointer<QZSidVariableConstData> m_invokeDataItemData;
    bool m_valid = false;
};

#endif // QZSIDFUNCTIONTYPECONSTDATA_H
