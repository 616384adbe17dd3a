#ifndef QZSIDBITVECTOR_P_H
#define QZSIDBITVECTOR_P_H

#include "qzsidbitvector.h"
#include "qzsidvariable_p.h"

#include <QByteArray>

class QZSidBitVectorPrivate : public QZSidVariablePrivate
{
public:
    // record is a bit-vector record: the confirmed value starts as the
    // record's byte count of zero bytes.
    explicit QZSidBitVectorPrivate(const QExplicitlySharedDataPointer<QZSidVariableConstData> &record);

    QByteArray confirmedBits;
    QByteArray bits;
};

#endif // QZSIDBITVECTOR_P_H
