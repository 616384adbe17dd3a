#ifndef QZSIDFUNCTIONTYPE_P_H
#define QZSIDFUNCTIONTYPE_P_H

#include "qzsidfunctiontype.h"
#include "qzsidfunctiontypeconstdata.h"
#include "qzsidvariable.h"

#include <QtCore/private/qobject_p.h>

#include <memory>

// Extends QObject's own private, so a function object and its state take one
// allocation each; the kinds of function add no state of their own.
class QZSidFunctionTypePrivate : public QObjectPrivate
{
public:
    // A null record is replaced by an empty one.
    explicit QZSidFunctionTypePrivate(const QExplicitlySharedDataPointer<QZSidFunctionTypeConstData> &record);

    static const QZSidFunctionTypePrivate *get(const QZSidFunctionType *function) { return function->d_func(); }

    QExplicitlySharedDataPointer<QZSidFunctionTypeConstData> data;
    bool active : 1;
    bool isRunning : 1;
    std::unique_ptr<QZSidVariable> invokeDataItem;
    QZSidError error;
};

#endif // QZSIDFUNCTIONTYPE_P_H
