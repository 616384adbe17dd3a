/*
 * Holds a variable's current text beside the confirmed one, which returns when a write fails.
 */
#ifndef QZSIDSTRING_P_H
#define QZSIDSTRING_P_H

#include "qzsidstring.h"
#include "qzsidvariable_p.h"

#include <QString>

class QZSidStringPrivate : public QZSidVariablePrivate
{
public:
    using QZSidVariablePrivate::QZSidVariablePrivate;

    QString confirmedValue;
    QString value;
};

#endif // QZSIDSTRING_P_H
