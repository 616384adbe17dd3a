#ifndef QZSIDBOOLCONSTDATA_H
#define QZSIDBOOLCONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidintegerconstdata.h"

/*
 * Record of a boolean data item: the integer record (size 4 from the readers)
 * whose factory makes a QZSidBool.
 */
class QTZARVELSID_EXPORT QZSidBoolConstData : public QZSidIntegerConstData
{
public:
    using QZSidIntegerConstData::QZSidIntegerConstData;

    QZSidVariable *createObject() const override;
    int byteSize() const override;
};

#endif // QZSIDBOOLCONSTDATA_H
