/*
 * Holds the state of one time variable, on top of the state common to variables.
 */
#ifndef QZSIDZGTIME_P_H
#define QZSIDZGTIME_P_H

#include "qzsidvariable_p.h"
#include "qzsidzgtime.h"

class QZSidZgTimePrivate : public QZSidVariablePrivate
{
public:
    using QZSidVariablePrivate::QZSidVariablePrivate;

    // The pair that a failed write goes back to.
    quint32 confirmedSeconds = 0;
    quint32 confirmedUSeconds = 0;
    quint32 seconds = 0;
    quint32 useconds = 0;
};

#endif // QZSIDZGTIME_P_H
