/*
 * Makes function objects that share their record.
 */
#include "qzsidfunctionconstdata.h"

#include "qzsidfunction.h"

QZSidFunctionType *QZSidFunctionConstData::createObject() const
{
    // The shared pointer counts references inside the record, so it needs a non-const pointer.
    return new QZSidFunction(
        QExplicitlySharedDataPointer<QZSidFunctionConstData>(const_cast<QZSidFunctionConstData *>(this)), nullptr);
}
