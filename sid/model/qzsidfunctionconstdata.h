#ifndef QZSIDFUNCTIONCONSTDATA_H
#define QZSIDFUNCTIONCONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidfunctiontypeconstdata.h"

// Record of a plain control function; its factory makes a QZSidFunction.
class QTZARVELSID_EXPORT QZSidFunctionConstData : public QZSidFunctionTypeConstData
{
public:
    using QZSidFunctionTypeConstData::QZSidFunctionTypeConstData;

    QZSidFunctionType *createObject() const override;
};

#endif // QZSIDFUNCTIONCONSTDATA_H
