#ifndef QZSIDUINTEGER_H
#define QZSIDUINTEGER_H

#include "qtzarvelsid_export.h"
#include "qzsidintegerkind.h"

/*
 * An unsigned 32-bit control variable. Its record says how many bytes (1, 2 or
 * 4) the value takes on the wire and whether the signed or the unsigned type
 * codes apply; a value read from the control is zero-extended.
 */
#ifdef Q_MOC_RUN
// The kind template adds no meta-object: moc (and the QML type description it
// feeds) sees the number class as the direct base, as the meta-object chain has it.
class QTZARVELSID_EXPORT QZSidUInteger : public QZSidNumber
#else
class QTZARVELSID_EXPORT QZSidUInteger : public QZSidIntegerKind<quint32, QZSidUIntegerConstData>
#endif
{
    Q_OBJECT

    Q_PROPERTY(uint initialValue READ getInitialValue CONSTANT)
    Q_PROPERTY(uint minValue READ getMinValue CONSTANT)
    Q_PROPERTY(uint maxValue READ getMaxValue CONSTANT)
    Q_PROPERTY(int size READ getSize CONSTANT)
    Q_PROPERTY(bool isMinInclusive READ getIsMinInclusive CONSTANT)
    Q_PROPERTY(bool isMaxInclusive READ getIsMaxInclusive CONSTANT)
    Q_PROPERTY(bool isSigned READ getIsSigned CONSTANT)
    Q_PROPERTY(uint maximumPercentageChange READ getMaximumPercentageChange CONSTANT)
    Q_PROPERTY(bool isMinSpecified READ getIsMinSpecified CONSTANT)
    Q_PROPERTY(bool isMaxSpecified READ getIsMaxSpecified CONSTANT)
    Q_PROPERTY(uint value READ getValue WRITE setValue RESET resetValue NOTIFY uintValueChanged)

public:
    explicit QZSidUInteger(QObject *parent = nullptr);
    QZSidUInteger(const QString &name, QObject *parent = nullptr);

Q_SIGNALS:
    void uintValueChanged();
    void uintValueStored(QZSidVariable *variable);
    void uintValueUpdated();

protected:
    QZSidUInteger(const QExplicitlySharedDataPointer<QZSidUIntegerConstData> &data, QObject *parent);

    void notifyValueChanged() override;
    void notifyValueStored() override;
    void notifyValueUpdated() override;

    friend class QZSidUIntegerConstData;
};

#endif // QZSIDUINTEGER_H
