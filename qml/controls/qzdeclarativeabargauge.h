#ifndef QZDECLARATIVEABARGAUGE_H
#define QZDECLARATIVEABARGAUGE_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativearoundgauge.h"
#include <QtQml/qqmlregistration.h>

/*
 * The vertical variant of the round gauge: the bands form a column at the
 * right of `bandRect` (which the QML sets), five scale numbers with ticks
 * stand to its left, and the QML draws the bar from `level` (0 to 1).
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeABarGauge : public QZDeclarativeARoundGauge
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ABarGauge)
    Q_PROPERTY(qreal level READ getLevel NOTIFY levelChanged)

public:
    explicit QZDeclarativeABarGauge(QQuickItem *parent = nullptr);
    ~QZDeclarativeABarGauge() override;

    qreal getLevel() const;
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void levelChanged();

protected:
    QRect paintedRect() const override;

private Q_SLOTS:
    void recalculateRanges() override;
    void resizeGauge() override;
    void updateIndication() override;

private:
    qreal m_level = 0;
};

#endif // QZDECLARATIVEABARGAUGE_H
