/*
 * Declares the data behind a momentary function, from which createObject() makes a live object
 * that goes on sharing the record.
 */
#ifndef QZSIDMOMENTARYFUNCTIONCONSTDATA_H
#define QZSIDMOMENTARYFUNCTIONCONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidfunctiontypeconstdata.h"

// Record of a momentary control function: adds its timeout time.
class QTZARVELSID_EXPORT QZSidMomentaryFunctionConstData : public QZSidFunctionTypeConstData
{
public:
    QZSidMomentaryFunctionConstData();
    explicit QZSidMomentaryFunctionConstData(const QString &name);
    QZSidMomentaryFunctionConstData(const QString &name,
                                    const QExplicitlySharedDataPointer<QZSidVariableConstData> &invokeDataItemData,
                                    const QVariant &invokeValue, bool valid, float timeoutTime);

    // The object is created without a parent, so the caller has to take ownership.
    QZSidFunctionType *createObject() const override;
    int byteSize() const override;

    // Stays 0 when the record is built by default or from a name alone.
    float m_timeoutTime = 0.0f;
};

#endif // QZSIDMOMENTARYFUNCTIONCONSTDATA_H
