/*
 * Instantiates the signed record template and makes parentless variables that share their record.
 */
#include "qzsidintegerconstdata.h"

#include "qzsidinteger.h"
#include "qzsidintegerkindconstdata_p.h"

template class QZSidIntegerKindConstData<qint32>;

QZSidVariable *QZSidIntegerConstData::createObject() const
{
    return new QZSidInteger(sharedThis<QZSidIntegerConstData>(), nullptr);
}
