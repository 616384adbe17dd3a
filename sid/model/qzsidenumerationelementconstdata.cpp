/*
 * Holds one name and value pair, and reports a constant size that ignores the name's length.
 */
#include "qzsidenumerationelementconstdata.h"

QZSidEnumerationElementConstData::QZSidEnumerationElementConstData(const QString &name, int value)
    : m_name(name)
    , m_value(value)
{
}

QZSidEnumerationElementConstData::~QZSidEnumerationElementConstData() = default;

int QZSidEnumerationElementConstData::byteSize() const
{
    return 12;
}
