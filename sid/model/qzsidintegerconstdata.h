#ifndef QZSIDINTEGERCONSTDATA_H
#define QZSIDINTEGERCONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidintegerkindconstdata.h"

/*
 * Record of a signed integer data item (also the base of the boolean record):
 * the fields and constructors of QZSidIntegerKindConstData with qint32 values
 * (lowest minimum -2147483647, isSigned true by default).
 */
class QTZARVELSID_EXPORT QZSidIntegerConstData : public QZSidIntegerKindConstData<qint32>
{
public:
    using QZSidIntegerKindConstData::QZSidIntegerKindConstData;

    QZSidVariable *createObject() const override;
};

#endif // QZSIDINTEGERCONSTDATA_H
