#ifndef QZSIDINTEGER_H
#define QZSIDINTEGER_H

#include "qtzarvelsid_export.h"
#include "qzsidintegerkind.h"

/*
 * A signed 32-bit control variable. Its record says how many bytes (1, 2 or 4)
 * the value takes on the wire and whether the signed or the unsigned type
 * codes apply; a value read from the control is sign-extended.
 */
#ifdef Q_MOC_RUN
// The kind template adds no meta-object: moc (and the QML type description it
// feeds) sees the number class as the direct base, as the meta-object chain has it.
class QTZARVELSID_EXPORT QZSidInteger : public QZSidNumber
#else
class QTZARVELSID_EXPORT QZSidInteger : public QZSidIntegerKind<qint32, QZSidIntegerConstData>
#endif
{
    Q_OBJECT

    Q_PROPERTY(int initialValue READ getInitialValue CONSTANT)
    Q_PROPERTY(int minValue READ getMinValue CONSTANT)
    Q_PROPERTY(int maxValue READ getMaxValue CONSTANT)
    Q_PROPERTY(int size READ getSize CONSTANT)
    Q_PROPERTY(bool isMinInclusive READ getIsMinInclusive CONSTANT)
    Q_PROPERTY(bool isMaxInclusive READ getIsMaxInclusive CONSTANT)
    Q_PROPERTY(bool isSigned READ getIsSigned CONSTANT)
    Q_PROPERTY(uint maximumPercentageChange READ getMaximumPercentageChange CONSTANT)
    Q_PROPERTY(bool isMinSpecified READ getIsMinSpecified CONSTANT)
    Q_PROPERTY(bool isMaxSpecified READ getIsMaxSpecified CONSTANT)
    Q_PROPERTY(int value READ getValue WRITE setValue RESET resetValue NOTIFY intValueChanged)

public:
    explicit QZSidInteger(QObject *parent = nullptr);
    QZSidInteger(const QString &name, QObject *parent = nullptr);

Q_SIGNALS:
    void intValueChanged();
    void intValueStored(QZSidVariable *variable);
    void intValueUpdated();

protected:
    QZSidInteger(const QExplicitlySharedDataPointer<QZSidIntegerConstData> &data, QObject *parent);

    void notifyValueChanged() override;
    void notifyValueStored() override;
    void notifyValueUpdated() override;

    friend class QZSidIntegerConstData;
};

#endif // QZSIDINTEGER_H
