/*
 * Instantiates the integer record for quint32 and creates the parentless QZSidUInteger that shares
 * it.
 */
#include "qzsiduintegerconstdata.h"

#include "qzsidintegerkindconstdata_p.h"
#include "qzsiduinteger.h"

template class QZSidIntegerKindConstData<quint32>;

QZSidVariable *QZSidUIntegerConstData::createObject() const
{
    return new QZSidUInteger(sharedThis<QZSidUIntegerConstData>(), nullptr);
}
