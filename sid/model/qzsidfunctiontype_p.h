#ifndef QZSIDFUNCTIONTYPE_P_H
#define QZSIDFUNCTIONTYPE_P_H

#include "qzsidfunctiontype.h"
#include "qzsidfunctiontypeconstdata.h"
#include "qzsidvariable.h"

#include <memory>

// The state of a function object; the kinds of function add none of their own.
class QZSidFunctionTypePrivate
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
