#ifndef QZSIDNUMBER_H
#define QZSIDNUMBER_H

#include "qtzarvelsid_export.h"
#include "qzsidvariable.h"

// The common base type of the numeric variable kinds; adds nothing.
class QTZARVELSID_EXPORT QZSidNumber : public QZSidVariable
{
    Q_OBJECT

public:
    explicit QZSidNumber(QObject *parent = nullptr);
    QZSidNumber(const QString &name, QObject *parent);

protected:
    QZSidNumber(const QExplicitlySharedDataPointer<QZSidVariableConstData> &data, QObject *parent);
    QZSidNumber(QZSidVariablePrivate &dd, QObject *parent);
};

#endif // QZSIDNUMBER_H
