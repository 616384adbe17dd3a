#ifndef QZSIDENUMERATIONELEMENTCONSTDATA_H
#define QZSIDENUMERATIONELEMENTCONSTDATA_H

#include "qtzarvelsid_export.h"

#include <QString>

// One element of an enumeration record (owned by it): a name and its value.
class QTZARVELSID_EXPORT QZSidEnumerationElementConstData
{
public:
    QZSidEnumerationElementConstData(const QString &name, int value);
    virtual ~QZSidEnumerationElementConstData();
    virtual int byteSize() const;

    QString m_name;
    int m_value = 0;
};

#endif // QZSIDENUMERATIONELEMENTCONSTDATA_H
