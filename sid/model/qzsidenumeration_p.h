#ifndef QZSIDENUMERATION_P_H
#define QZSIDENUMERATION_P_H

#include "qzsidenumeration.h"
#include "qzsidenumerationconstdata.h"

// The state of an enumeration object: its record.
class QZSidEnumerationPrivate
{
public:
    // A null record is replaced by an empty one.
    explicit QZSidEnumerationPrivate(const QExplicitlySharedDataPointer<QZSidEnumerationConstData> &record);

    QExplicitlySharedDataPointer<QZSidEnumerationConstData> data;
};

#endif // QZSIDENUMERATION_P_H
