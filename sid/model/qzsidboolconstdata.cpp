/*
 * Makes boolean variables that share this integer record, and reports a fixed record size.
 */
#include "qzsidboolconstdata.h"

#include "qzsidbool.h"

QZSidVariable *QZSidBoolConstData::createObject() const
{
    return new QZSidBool(sharedThis<QZSidIntegerConstData>(), nullptr);
}

int QZSidBoolConstData::byteSize() const
{
    return 64;
}
