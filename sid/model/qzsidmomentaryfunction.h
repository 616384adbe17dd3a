#ifndef QZSIDMOMENTARYFUNCTION_H
#define QZSIDMOMENTARYFUNCTION_H

#include "qtzarvelsid_export.h"
#include "qzsidfunctiontype.h"

class QZSidMomentaryFunctionConstData;

// A momentary control function: has a timeout time and can be stopped by
// writing 0 to its invoke data item.
class QTZARVELSID_EXPORT QZSidMomentaryFunction : public QZSidFunctionType
{
    Q_OBJECT

    Q_PROPERTY(float timeoutTime READ getTimeoutTime CONSTANT)

public:
    explicit QZSidMomentaryFunction(QObject *parent = nullptr);
    QZSidMomentaryFunction(const QString &name, QObject *parent = nullptr);

    float getTimeoutTime() const;
    void stopFunction();

protected:
    QZSidMomentaryFunction(const QExplicitlySharedDataPointer<QZSidMomentaryFunctionConstData> &data,
                           QObject *parent);

    friend class QZSidMomentaryFunctionConstData;
};

#endif // QZSIDMOMENTARYFUNCTION_H
