/*
 * Declares the concrete function class, which adds no state or behaviour to its base.
 */
#ifndef QZSIDFUNCTION_H
#define QZSIDFUNCTION_H

#include "qtzarvelsid_export.h"
#include "qzsidfunctiontype.h"

class QZSidFunctionConstData;

// A plain control function.
class QTZARVELSID_EXPORT QZSidFunction : public QZSidFunctionType
{
    Q_OBJECT

public:
    explicit QZSidFunction(QObject *parent = nullptr);
    QZSidFunction(const QString &name, QObject *parent = nullptr);

protected:
    // Used by the record's createObject(), which reaches this constructor through the friend
    // declaration below.
    QZSidFunction(const QExplicitlySharedDataPointer<QZSidFunctionConstData> &data, QObject *parent);

    friend class QZSidFunctionConstData;
};

#endif // QZSIDFUNCTION_H
