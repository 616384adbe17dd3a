#ifndef QZSIDENUMERATION_P_H
#define QZSIDENUMERATION_P_H

#include "qzsidenumeration.h"
#include "qzsidenumerationconstdata.h"

#include <QtCore/private/qobject_p.h>

// Extends QObject's own private, so the object takes no allocation of its own
// for the record pointer.
class QZSidEnumerationPrivate : public QObjectPrivate
{
public:
    // A null record is replaced by an empty one.
    explicit QZSidEnumerationPrivate(const QExplicitlySharedDataPointer<QZSidEnumerationConstData> &record);

    QExplicitlySharedDataPointer<QZSidEnumerationConstData> data;
};

#endif // QZSIDENUMERATION_P_H
