#ifndef QZDECLARATIVEAROUNDGAUGE_H
#define QZDECLARATIVEAROUNDGAUGE_H

#include "qtzarvelqml_export.h"

#include "qzsidbinding.h"

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickPaintedItem>

#include "qzdeclarativecolorband.h"
#include <qzsidfloat.h>
#include <QtQml/qqmlregistration.h>
class QZSidVariable;

/*
 * A float variable on a half-circle scale. The item paints the colour bands,
 * five ticks and five scale numbers; the QML draws the needle from `angle`
 * (0 at the range minimum, 180 at the maximum).
 *
 * Range: the minimum and maximum variables when bound, else the variable's
 * own specified limits, else 0 to 100; the numbers are divided by the
 * absolute value of the multiplier variable.
 *
 * Size: unless `bandRadius` is set, the gauge chooses the largest scale
 * whose ticks and numbers all lie inside the item (fitScale()) and
 * `bandRadius` reads back the fraction it chose. A set `bandRadius` sizes the
 * band square as that fraction of the item's shorter side, and the ticks and
 * numbers reach beyond the item where they need to.
 *
 * The painted scale does not depend on the value: a value change only moves
 * `angle`, and the item repaints only when the scale itself (range, bands,
 * geometry, fonts, error or lock display) changed.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeARoundGauge : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ARoundGauge)
    Q_PROPERTY(QZSidFloat *sidVariable READ getSidVariable WRITE setSidVariable NOTIFY sidVariableChanged)
    Q_PROPERTY(QZSidFloat *sidMinVariable READ getSidMinVariable WRITE setSidMinVariable NOTIFY sidMinVariableChanged)
    Q_PROPERTY(QZSidFloat *sidMaxVariable READ getSidMaxVariable WRITE setSidMaxVariable NOTIFY sidMaxVariableChanged)
    Q_PROPERTY(QZSidFloat *sidMultiplierVariable READ getSidMultiplierVariable WRITE setSidMultiplierVariable
                   NOTIFY sidMultiplierVariableChanged)
    Q_PROPERTY(QString units READ getUnits WRITE setUnits NOTIFY unitsChanged)
    Q_PROPERTY(qreal angle READ getAngle NOTIFY angleChanged)
    Q_PROPERTY(QQmlListProperty<QZDeclarativeColorBand> colorBand READ colorBand)
    Q_PROPERTY(qreal bandWidth READ getBandWidth WRITE setBandWidth NOTIFY bandWidthChanged)
    Q_PROPERTY(qreal bandRadius READ getBandRadius WRITE setBandRadius RESET resetBandRadius NOTIFY bandRadiusChanged)
    Q_PROPERTY(QFont scaleFont READ getScaleFont WRITE setScaleFont NOTIFY scaleFontChanged)
    Q_PROPERTY(QColor scaleFontColor READ getScaleFontColor WRITE setScaleFontColor NOTIFY scaleFontColorChanged)
    Q_PROPERTY(int scaleDecimalPlaces READ getScaleDecimalPlaces WRITE setScaleDecimalPlaces
                   NOTIFY scaleDecimalPlacesChanged)
    Q_PROPERTY(QString gaugeErrorMessage READ getGaugeErrorMessage NOTIFY gaugeErrorMessageChanged)
    Q_PROPERTY(bool gaugeErrorActive READ getGaugeErrorActive NOTIFY gaugeErrorActiveChanged)
    Q_PROPERTY(QRectF bandRect READ getBandRect WRITE setBandRect NOTIFY bandRectChanged)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)

public:
    explicit QZDeclarativeARoundGauge(QQuickItem *parent = nullptr);
    ~QZDeclarativeARoundGauge() override;

    QZSidFloat *getSidVariable() const;
    void setSidVariable(QZSidFloat *variable);
    QZSidFloat *getSidMinVariable() const;
    void setSidMinVariable(QZSidFloat *variable);
    QZSidFloat *getSidMaxVariable() const;
    void setSidMaxVariable(QZSidFloat *variable);
    QZSidFloat *getSidMultiplierVariable() const;
    void setSidMultiplierVariable(QZSidFloat *variable);

    QString getUnits() const;
    void setUnits(const QString &units);
    qreal getAngle() const;
    QQmlListProperty<QZDeclarativeColorBand> colorBand();
    qreal getBandWidth() const { return m_bandWidth; }
    void setBandWidth(qreal width);
    qreal getBandRadius() const { return m_bandRadius; }
    void setBandRadius(qreal radius);
    void resetBandRadius();
    // False while the gauge chooses the band radius itself (not set, or reset).
    bool isBandRadiusSet() const { return m_bandRadiusSet; }
    QFont getScaleFont() const { return m_scaleFont; }
    void setScaleFont(const QFont &font);
    QColor getScaleFontColor() const { return m_scaleFontColor; }
    void setScaleFontColor(const QColor &color);
    int getScaleDecimalPlaces() const { return m_scaleDecimalPlaces; }
    void setScaleDecimalPlaces(int places);
    QString getGaugeErrorMessage() const { return m_gaugeErrorMessage; }
    bool getGaugeErrorActive() const { return m_gaugeErrorActive; }
    QRectF getBandRect() const { return m_bandRect; }
    void setBandRect(const QRectF &rect);
    bool getError() const { return m_error; }
    QString getErrorMessage() const;
    bool getSecurityLock() const { return m_securityLock; }

    // The bands as painted, one path per band (empty for a skipped band).
    QList<QPainterPath> bandPaths() const { return m_bandPaths; }
    int colorBandCount() const { return m_colorBands.size(); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sidVariableChanged();
    void sidMinVariableChanged();
    void sidMaxVariableChanged();
    void sidMultiplierVariableChanged();
    void unitsChanged();
    void angleChanged();
    void bandWidthChanged();
    void bandRadiusChanged();
    void scaleFontChanged();
    void scaleFontColorChanged();
    void scaleDecimalPlacesChanged();
    void gaugeErrorMessageChanged();
    void gaugeErrorActiveChanged();
    void errorChanged();
    void securityLockChanged();
    void bandRectChanged();

protected Q_SLOTS:
    virtual void recalculateRanges();
    virtual void recalculateRangesAnUpdate();
    virtual void resizeGauge();
    void refreshGauge();
    virtual void updateIndication();
    void updateError();
    void updateSecurityLock();
    void activateSidVariables();

protected:
    // Scale limits by the range rule; divisor 1 without a usable multiplier.
    struct Range
    {
        double minimum = 0;
        double maximum = 100;
        double divisor = 1;
    };
    Range range() const;
    // The lower limit of band `index` as the band paths use it (the band's
    // value raised to the next band's or the range's lower end), with the
    // band's value in *value. False when the band takes no part.
    bool bandLimits(int index, const Range &range, double *value) const;
    QZDeclarativeColorBand *bandAt(int index) const;
    // Sets the band paths and repaints when they or the range shown changed.
    void setBandPaths(const QList<QPainterPath> &paths);
    void setBandRectSilently(const QRectF &rect) { m_bandRect = rect; }
    // Bands and numbers show only what the control sent: not in error, not
    // locked, and every bound range and multiplier variable holding a
    // received value (before the first answer and after a lost connection
    // they hold an initial or blanked value). A band shows once its own
    // variable holds one (bandReceived()).
    bool showsScale() const { return !m_error && !m_securityLock && scaleReceived(); }
    bool scaleReceived() const;
    bool bandReceived(int index) const;
    // What painting covers in item coordinates: the item's box and whatever
    // the scale draws beyond it (ticks and numbers outside the band square).
    virtual QRect paintedRect() const;

    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private Q_SLOTS:
    void rewireBands();

private:
    enum class Slot { Value, Minimum, Maximum, Multiplier };
    // The band square and the numbers' font for a scale inside the item.
    void fitScale();
    // Sizes the scale anew where the gauge chooses its size.
    void refitScale();
    // The numbers' font where the gauge chose the scale's size, else null.
    const QFont *fittedFont() const;
    // The multiplier's value changed: other numbers, perhaps another size.
    void multiplierChanged();
    // Binds one of the four variables (unchanged pointer: false, nothing done).
    bool bindVariable(QZSidBinding &binding, QZSidFloat *variable, Slot which);
    QList<QZSidFloat *> variables() const;
    // Follows a new minimum or maximum variable: range, indication, error, lock.
    void rangeVariableBound();
    void setGaugeError(const QString &message);
    // Repaints when the range or divisor shown differ from the last ones.
    void repaintIfRangeChanged();
    // Grows the painted area to paintedRect() when that changed.
    void updatePaintedRect();

    static void appendBand(QQmlListProperty<QZDeclarativeColorBand> *list, QZDeclarativeColorBand *band);
    static qsizetype bandCount(QQmlListProperty<QZDeclarativeColorBand> *list);
    static QZDeclarativeColorBand *band(QQmlListProperty<QZDeclarativeColorBand> *list, qsizetype index);
    static void clearBands(QQmlListProperty<QZDeclarativeColorBand> *list);

    QString m_units;
    qreal m_bandWidth = 0.2;
    qreal m_bandRadius = 1;
    bool m_bandRadiusSet = false;
    QFont m_fittedFont;
    QFont m_scaleFont;
    QColor m_scaleFontColor = QColor(QStringLiteral("#FFFFFF"));
    int m_scaleDecimalPlaces = 0;
    QList<QPointer<QZDeclarativeColorBand>> m_colorBands;
    QList<QMetaObject::Connection> m_bandConnections;
    QList<QPainterPath> m_bandPaths;
    QRectF m_bandRect = QRectF(0, 0, 100, 100);
    QString m_gaugeErrorMessage;
    bool m_gaugeErrorActive = false;
    bool m_error = true;
    // The errorMessage last announced with errorChanged().
    QString m_notifiedErrorMessage;
    bool m_securityLock = false;
    bool m_completed = false;
    qreal m_angle = 0;
    Range m_shownRange;
    QRect m_paintedRect;
    QZSidBinding m_variable{this};
    QZSidBinding m_minVariable{this};
    QZSidBinding m_maxVariable{this};
    QZSidBinding m_multiplierVariable{this};
};

#endif // QZDECLARATIVEAROUNDGAUGE_H
