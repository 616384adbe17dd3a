#ifndef QZSIDNUMBER_H
#define QZSIDNUMBER_H

#include "qtzarvelsid_export.h"
#include "qzsidvariable.h"

/*
 * The values a local write of a numeric variable may keep: its limits as the
 * definition declares them, an exclusive limit replaced by the nearest value
 * inside it (for an integer the next whole number, for a float the next value
 * its wire precision holds). No value lies inside limits such as 10 and 11
 * both exclusive: the range is then empty (lowest above highest).
 */
template<typename T>
struct QZSidAllowedRange
{
    T lowest;
    T highest;

    bool isEmpty() const { return lowest > highest; }
    // The value itself when it lies inside, else the nearest end; a NaN stays
    // a NaN.
    T nearest(T value) const { return value > highest ? highest : (value < lowest ? lowest : value); }
};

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
