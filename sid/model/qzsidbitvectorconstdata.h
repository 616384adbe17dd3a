#ifndef QZSIDBITVECTORCONSTDATA_H
#define QZSIDBITVECTORCONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidvariableconstdata.h"

#include <QByteArray>
#include <QStringList>

/*
 * Record of a bit-field data item. Public fields, never changed after
 * construction (see QZSidVariableConstData).
 *
 * Bit n of a value or of the visibility lives in byte n / 8 under the mask
 * 1 << (n % 8).
 */
class QTZARVELSID_EXPORT QZSidBitVectorConstData : public QZSidVariableConstData
{
public:
    // The largest size in bits a record keeps. A value travels in one protocol
    // frame, whose payload length is 16 bits, so no real item comes near this;
    // the bound keeps one definition attribute from making every object of the
    // item allocate a huge array. A size above it (or below 0) is stored as 0:
    // the item then has no bits, is never read and writes nothing.
    static constexpr int MaxSize = 8 * 65535;

    QZSidBitVectorConstData();
    explicit QZSidBitVectorConstData(const QString &name);
    QZSidBitVectorConstData(const QString &name, const QString &unit, const QString &description,
                            quint32 pellexHandle, int readSecurityLevel, int writeSecurityLevel,
                            QZSidVariable::AccessType accessType, bool valid,
                            int size, const QByteArray &bitVisibility, const QStringList &bitNames);

    QZSidVariable *createObject() const override;
    int byteSize() const override;

    // Number of bits, 0 .. MaxSize.
    int m_size = 0;
    QByteArray m_bitVisibility;
    QStringList m_bitNames;
};

#endif // QZSIDBITVECTORCONSTDATA_H
