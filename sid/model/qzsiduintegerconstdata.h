#ifndef QZSIDUINTEGERCONSTDATA_H
#define QZSIDUINTEGERCONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidintegerkindconstdata.h"

/*
 * Record of an unsigned integer data item: the fields and constructors of
 * QZSidIntegerKindConstData with quint32 values (lowest minimum 0, isSigned
 * false by default).
 */
class QTZARVELSID_EXPORT QZSidUIntegerConstData : public QZSidIntegerKindConstData<quint32>
{
public:
    using QZSidIntegerKindConstData::QZSidIntegerKindConstData;

    QZSidVariable *createObject() const override;
};

#endif // QZSIDUINTEGERCONSTDATA_H
