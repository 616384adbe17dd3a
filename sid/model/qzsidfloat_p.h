#ifndef QZSIDFLOAT_P_H
#define QZSIDFLOAT_P_H

#include "qzsidfloat.h"
#include "qzsidvariable_p.h"

class QZSidFloatPrivate : public QZSidVariablePrivate
{
public:
    using QZSidVariablePrivate::QZSidVariablePrivate;

    // Kept as a double whatever the wire precision.
    double confirmedValue = 0.0;
    double value = 0.0;
};

#endif // QZSIDFLOAT_P_H
