#ifndef QZSIDINTEGERKIND_H
#define QZSIDINTEGERKIND_H

#include "qtzarvelsid_export.h"
#include "qzsidnumber.h"

class QZSidIntegerConstData;
class QZSidUIntegerConstData;
struct QZSidValueSteps;
template<typename Value>
class QZSidIntegerKindPrivate;

/*
 * The one implementation of the two integer kinds, QZSidInteger (Value
 * qint32) and QZSidUInteger (Value quint32): the record's limits, the value
 * flow, the wire form and the formatting. The kinds add their typed signals
 * and properties; use them, not this class.
 */
template<typename Value, typename Record>
class QZSidIntegerKind : public QZSidNumber
{
public:
    Value getValue() const;
    void setValue(Value value);

    Value getInitialValue() const;
    Value getMinValue() const;
    Value getMaxValue() const;
    int getSize() const;
    bool getIsMinInclusive() const;
    bool getIsMaxInclusive() const;
    bool getIsSigned() const;
    uint getMaximumPercentageChange() const;
    bool getIsMinSpecified() const;
    bool getIsMaxSpecified() const;
    // The values a write keeps: setValue() brings any other value to the
    // nearest of them, and stores nothing when the range is empty.
    QZSidAllowedRange<Value> getAllowedRange() const;

    quint8 getTypeIdentifier() const override;
    QVariant getValueAsQVariant() const override;
    void setValueFromQVariant(const QVariant &value) override;
    void getValueToDataStream(QDataStream &stream) const override;
    bool setValueFromDataStream(QDataStream &stream) override;
    bool setValueFromBytes(const char *data, qsizetype size) override;
    void resetValue() override;
    QString toFormattedString(const QString &format = QString()) const override;
    QZSidWireLayout getWireLayout() const override;

protected:
    QZSidIntegerKind(const QExplicitlySharedDataPointer<Record> &data, QObject *parent);

    void writeProgressDone(bool success) override;
    void clearValueWithNoStore() override;

    // Emit the generic signal and the typed ones, generic receivers first.
    virtual void notifyValueChanged() = 0;
    virtual void notifyValueStored() = 0;
    virtual void notifyValueUpdated() = 0;

    const Record *record() const;
    // The kind's class name, for messages and translations.
    static const char *kindName();

private:
    QZSidIntegerKindPrivate<Value> *d_func()
    {
        Q_CAST_IGNORE_ALIGN(return reinterpret_cast<QZSidIntegerKindPrivate<Value> *>(qGetPtrHelper(d_ptr));)
    }
    const QZSidIntegerKindPrivate<Value> *d_func() const
    {
        Q_CAST_IGNORE_ALIGN(return reinterpret_cast<const QZSidIntegerKindPrivate<Value> *>(qGetPtrHelper(d_ptr));)
    }

    friend class QZSidIntegerKindPrivate<Value>;
    friend struct QZSidValueSteps;
};

extern template class QTZARVELSID_EXPORT QZSidIntegerKind<qint32, QZSidIntegerConstData>;
extern template class QTZARVELSID_EXPORT QZSidIntegerKind<quint32, QZSidUIntegerConstData>;

#endif // QZSIDINTEGERKIND_H
