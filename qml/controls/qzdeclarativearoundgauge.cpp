/*
 * Draws a half-circle scale with coloured ring segments, five ticks and five numbers, and works
 * out the angle a value has on it. Value, minimum, maximum and multiplier variables feed it
 * through tracked bindings. A change of range goes through recalculateRanges(), which rebuilds the
 * band paths and the painted rectangle; a change of the value alone goes through
 * updateIndication(), which stores the angle. paint() and paintedRect() both take their geometry
 * from scaleLayout(), so the drawing and its texture agree. Colour bands are collected during
 * creation and take effect from componentComplete() on.
 */
#include "qzdeclarativearoundgauge.h"

#include "qzdeclarativestyle.h"
#include "qzdeclarativestyleinternal.h"
#include "qzdeclarativecolorband.h"

#include <qzsidfloat.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QSGTransformNode>
#include <QtMath>

#include <algorithm>

namespace {

const QString BandNotValid = QStringLiteral("One of range sidVariables not valid");
const QString BandNotSpecified = QStringLiteral("One of range sidVariables not specified");

// Where the five ticks and the five scale numbers go, in item coordinates.
struct ScaleLayout
{
    // Index 0 is the left tick (180 degrees), index 4 the right one (0 degrees).
    QLineF ticks[5];
    // One fitted font serves all numbers; no numbers without a usable divisor.
    QFont font;
    struct Number
    {
        QString text;
        QPointF baseline;
    };
    QList<Number> numbers;
};

// The five scale numbers' texts: maximum, minimum, then 25, 50 and 75 %.
QStringList scaleTexts(double minimum, double maximum, double divisor, int decimalPlaces)
{
    // scaleLayout() relies on this order: text 0 is the maximum, 1 the minimum and 1 + q the
    // quarter q. A range of 0 to 200 with a divisor of 10 gives the values 20, 0, 5, 10 and 15.
    // The divisor must not be 0.
    QStringList texts;
    texts << QZDeclarativeStyleInternal::qrealToString(maximum / divisor, decimalPlaces)
          << QZDeclarativeStyleInternal::qrealToString(minimum / divisor, decimalPlaces);
    for (int q = 1; q <= 3; ++q)
        texts << QZDeclarativeStyleInternal::qrealToString((minimum + q / 4.0 * (maximum - minimum)) / divisor,
                                                           decimalPlaces);
    return texts;
}

// Ticks from the band square's edge outwards by the band width at 180, 135,
// 90, 45 and 0 degrees; numbers beyond their ends: the maximum right of the
// right tick, the minimum left of the left one, the quarter steps at theirs.
// With a fitted font (the gauge chose its size) the numbers use it as it is;
// otherwise scaleFont is made smaller until the maximum fits beside its tick.
ScaleLayout scaleLayout(const QRectF &bandRect, qreal bandWidth, qreal itemWidth, const QFont &scaleFont,
                        const QFont *fittedFont, int decimalPlaces, double minimum, double maximum, double divisor)
{
    ScaleLayout layout;
    const QPointF c = bandRect.center();
    const qreal r = bandRect.width() / 2;
    const qreal outer = r * (1 + bandWidth);
    // Item coordinates grow downwards, so negative angles point up: k = 4 is -180 degrees (left),
    // k = 2 is -90 (top) and k = 0 is the right end. With r = 40 and bandWidth = 0.1 a tick runs
    // from 40 to 44 units from the centre.
    for (int k = 4; k >= 0; --k) {
        const qreal a = qDegreesToRadians(-45.0 * k);
        const QPointF direction(qCos(a), qSin(a));
        layout.ticks[4 - k] = QLineF(c + r * direction, c + outer * direction);
    }
    layout.font = scaleFont;
    // A multiplier of 0 ends here with the ticks set and the numbers empty, so scaleTexts() does
    // not divide by zero.
    if (divisor <= 0)
        return layout;

    const QStringList texts = scaleTexts(minimum, maximum, divisor, decimalPlaces);
    const QPointF maxPoint(c.x() + outer, c.y());
    layout.font = fittedFont ? *fittedFont
                             : QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(
                                 scaleFont, texts.at(0), int(itemWidth - maxPoint.x() - r * bandWidth),
                                 int(3 * r * bandWidth));
    const QFontMetrics metrics(layout.font);
    layout.numbers.append({texts.at(0), maxPoint});
    // Text runs rightwards from its baseline point, so the minimum starts its own width plus a
    // pixel left of the tick's outer end.
    layout.numbers.append({texts.at(1), QPointF(c.x() - outer - metrics.horizontalAdvance(texts.at(1)) - 1, c.y())});

    for (int q = 1; q <= 3; ++q) {
        const QString &text = texts.at(1 + q);
        const qreal a = qDegreesToRadians(-45.0 * (4 - q));
        const QPointF point = c + outer * QPointF(qCos(a), qSin(a));
        const int textWidth = metrics.horizontalAdvance(text);
        // The 25 % number ends just left of its tick, the 50 % one is centred on it and the 75 %
        // one starts at it, which keeps the side numbers from running back over the arc.
        qreal x = point.x();
        if (q == 1)
            x -= textWidth + 1;
        else if (q == 2)
            x -= (textWidth + 1) / 2;
        layout.numbers.append({text, QPointF(x, c.y() + outer * qSin(a))});
    }
    return layout;
}

} // namespace

QZDeclarativeARoundGauge::QZDeclarativeARoundGauge(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_scaleFont(QZDeclarativeStyle::getFontSmall())
{
    setWidth(100);
    setHeight(100);
    setFlag(ItemHasContents, true);
    m_variable.trackItem(connect(this, &QQuickItem::widthChanged, this, &QZDeclarativeARoundGauge::resizeGauge));
    m_variable.trackItem(connect(this, &QQuickItem::heightChanged, this, &QZDeclarativeARoundGauge::resizeGauge));
    m_variable.trackItem(
        connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeARoundGauge::activateSidVariables));
    connect(this, &QZDeclarativeARoundGauge::securityLockChanged, this,
            &QZDeclarativeARoundGauge::activateSidVariables);
    // updateIndication() stores 0 while the lock is on, so the angle has to be computed again once
    // the lock is lifted.
    connect(this, &QZDeclarativeARoundGauge::securityLockChanged, this,
            &QZDeclarativeARoundGauge::updateIndication);
    // Without range variables the range follows the bound variable's limits;
    // one connection serves every later change of the variable.
    connect(this, &QZDeclarativeARoundGauge::sidVariableChanged, this,
            &QZDeclarativeARoundGauge::recalculateRanges);
}

QZDeclarativeARoundGauge::~QZDeclarativeARoundGauge() = default;

// --- variables ---------------------------------------------------------------

QZSidFloat *QZDeclarativeARoundGauge::getSidVariable() const
{
    return m_variable.variableAs<QZSidFloat>();
}

QZSidFloat *QZDeclarativeARoundGauge::getSidMinVariable() const
{
    return m_minVariable.variableAs<QZSidFloat>();
}

QZSidFloat *QZDeclarativeARoundGauge::getSidMaxVariable() const
{
    return m_maxVariable.variableAs<QZSidFloat>();
}

QZSidFloat *QZDeclarativeARoundGauge::getSidMultiplierVariable() const
{
    return m_multiplierVariable.variableAs<QZSidFloat>();
}

bool QZDeclarativeARoundGauge::bindVariable(QZSidBinding &binding, QZSidFloat *variable, Slot which)
{
    // The lambda holds the binding by reference. Callers pass members of this gauge, so the
    // binding outlives the call that sets up the connections.
    const bool changed = binding.rebind(variable, [this, &binding, which](QZSidVariable *v) {
        binding.track(connect(v, &QZSidVariable::readSecurityLockChanged, this,
                              &QZDeclarativeARoundGauge::updateSecurityLock));
        binding.track(connect(v, &QZSidVariable::errorChanged, this, &QZDeclarativeARoundGauge::updateError));
        switch (which) {
        case Slot::Value:
            // The value moves only the angle. The two limits below also move the bands and the
            // numbers, so they need recalculateRanges() as well.
            binding.track(connect(v, &QZSidVariable::valueChanged, this, &QZDeclarativeARoundGauge::updateIndication));
            break;
        case Slot::Minimum:
        case Slot::Maximum:
            binding.track(connect(v, &QZSidVariable::valueChanged, this, &QZDeclarativeARoundGauge::recalculateRanges));
            binding.track(connect(v, &QZSidVariable::valueChanged, this, &QZDeclarativeARoundGauge::updateIndication));
            break;
        case Slot::Multiplier:
            binding.track(connect(v, &QZSidVariable::valueChanged, this, &QZDeclarativeARoundGauge::multiplierChanged));
            break;
        }
        // These three shape the scale, so a change in their received state asks for a repaint by
        // itself.
        if (which != Slot::Value)
            binding.track(
                connect(v, &QZSidVariable::valueReceivedChanged, this, &QZDeclarativeARoundGauge::refreshGauge));
    });
    // A newly bound variable clears the gauge error. This must happen before a setter calls
    // updateIndication(), which holds the angle at 0 while the error is active. Unbinding with
    // null leaves the error as it is.
    if (changed && variable)
        m_gaugeErrorActive = false;
    return changed;
}

QList<QZSidFloat *> QZDeclarativeARoundGauge::variables() const
{
    return {getSidVariable(), getSidMinVariable(), getSidMaxVariable(), getSidMultiplierVariable()};
}

void QZDeclarativeARoundGauge::setSidVariable(QZSidFloat *variable)
{
    if (!bindVariable(m_variable, variable, Slot::Value))
        return;
    updateIndication();
    updateSecurityLock();
    updateError();
    Q_EMIT sidVariableChanged();
    // getUnits() also looks at the bound variable, so another variable may bring other units.
    Q_EMIT unitsChanged();
}

void QZDeclarativeARoundGauge::setSidMinVariable(QZSidFloat *variable)
{
    if (!bindVariable(m_minVariable, variable, Slot::Minimum))
        return;
    Q_EMIT sidMinVariableChanged();
    rangeVariableBound();
}

void QZDeclarativeARoundGauge::setSidMaxVariable(QZSidFloat *variable)
{
    if (!bindVariable(m_maxVariable, variable, Slot::Maximum))
        return;
    Q_EMIT sidMaxVariableChanged();
    rangeVariableBound();
}

void QZDeclarativeARoundGauge::rangeVariableBound()
{
    recalculateRanges();
    updateIndication();
    updateError();
    updateSecurityLock();
}

void QZDeclarativeARoundGauge::setSidMultiplierVariable(QZSidFloat *variable)
{
    if (!bindVariable(m_multiplierVariable, variable, Slot::Multiplier))
        return;
    Q_EMIT sidMultiplierVariableChanged();
    updateError();
    updateSecurityLock();
    multiplierChanged();
}

void QZDeclarativeARoundGauge::activateSidVariables()
{
    const bool visible = isVisible();
    for (QZSidBinding *binding : {&m_variable, &m_minVariable, &m_maxVariable, &m_multiplierVariable})
        binding->activate();
    // Before completion the bands' own bindings may not have run yet: they
    // are checked from completion on.
    if (!m_completed)
        return;
    for (const QPointer<QZDeclarativeColorBand> &band : std::as_const(m_colorBands)) {
        if (!band)
            continue;
        QZSidFloat *variable = band->getSidVariable();
        if (variable) {
            // Band variables have no QZSidBinding in the gauge, so their activity is switched here
            // to follow its visibility.
            variable->setActive(visible);
            if (!variable->getValid())
                setGaugeError(BandNotValid);
        } else {
            setGaugeError(BandNotSpecified);
        }
    }
}

void QZDeclarativeARoundGauge::setGaugeError(const QString &message)
{
    // The stored angle is not touched here; updateIndication() takes the flag into account on its
    // next run.
    m_gaugeErrorActive = true;
    m_gaugeErrorMessage = message;
    Q_EMIT gaugeErrorActiveChanged();
    Q_EMIT gaugeErrorMessageChanged();
}

void QZDeclarativeARoundGauge::updateError()
{
    // The range and multiplier variables are optional and count only while bound; the gauge's own
    // variable is asked in either case.
    bool error = m_variable.hasError();
    for (const QZSidBinding *binding : {&m_minVariable, &m_maxVariable, &m_multiplierVariable}) {
        if (binding->isBound() && binding->hasError())
            error = true;
    }
    // Compared before the call below, because m_error is handed to the helper. When only the
    // message text differs, the angle and the scale stay as they were and the function returns
    // early.
    const bool flagChanged = error != m_error;
    if (!QZSidBinding::updateError(m_error, m_notifiedErrorMessage, error, [this] { return getErrorMessage(); },
                                   [this] { Q_EMIT errorChanged(); })
        || !flagChanged)
        return;
    // The angle reads 0 and the scale loses its bands and numbers while in error.
    Q_EMIT angleChanged();
    update();
}

QString QZDeclarativeARoundGauge::getErrorMessage() const
{
    if (!m_error)
        return QString();
    QStringList messages;
    for (QZSidFloat *variable : variables()) {
        if (!variable)
            continue;
        messages.append(QZSidBinding::errorMessageOf(variable));
    }
    return QZSidBinding::joinMessages(messages);
}

void QZDeclarativeARoundGauge::updateSecurityLock()
{
    // One locked variable is enough to lock the whole gauge.
    bool locked = false;
    for (const QZSidBinding *binding : {&m_variable, &m_minVariable, &m_maxVariable, &m_multiplierVariable}) {
        if (binding->securityLock())
            locked = true;
    }
    if (locked == m_securityLock)
        return;
    // The flag must be stored before the signal goes out: updateIndication() is connected to it
    // and reads the flag.
    m_securityLock = locked;
    update();
    Q_EMIT securityLockChanged();
}

// --- range and indication -------------------------------------------------------

QZDeclarativeARoundGauge::Range QZDeclarativeARoundGauge::range() const
{
    const QZSidFloat *variable = getSidVariable();
    const QZSidFloat *minVariable = getSidMinVariable();
    const QZSidFloat *maxVariable = getSidMaxVariable();
    const QZSidFloat *multiplier = getSidMultiplierVariable();
    // A range variable takes precedence over the limit of the main variable, and 0 to 100 is used
    // where neither gives a limit. An invalid maximum variable also reads as 100.
    Range r;
    if (maxVariable)
        r.maximum = maxVariable->getValid() ? maxVariable->getValue() : 100;
    else
        r.maximum = variable && variable->getIsMaxSpecified() ? variable->getMaxValue() : 100;
    if (minVariable)
        r.minimum = minVariable->getValue();
    else
        r.minimum = variable && variable->getIsMinSpecified() ? variable->getMinValue() : 0;
    // The sign of the multiplier is dropped: -10 divides by 10. A value of 0 stays 0 and makes
    // scaleLayout() leave out the numbers, while a missing or invalid multiplier counts as 1.
    r.divisor = multiplier && multiplier->getValid() ? qAbs(multiplier->getValue()) : 1;
    return r;
}

QZDeclarativeColorBand *QZDeclarativeARoundGauge::bandAt(int index) const
{
    // Gives null both for an index out of range and for a band that has been destroyed since it
    // was added, so callers need one check for the two cases.
    return index >= 0 && index < m_colorBands.size() ? m_colorBands.at(index).data() : nullptr;
}

// Finds the lower end of a band; its upper end is where the band before it stopped. Returns false,
// leaving *value unset, when the band has no variable or its value lies outside the range.
bool QZDeclarativeARoundGauge::bandLimits(int index, const Range &r, double *value) const
{
    QZDeclarativeColorBand *band = bandAt(index);
    QZSidFloat *variable = band ? band->getSidVariable() : nullptr;
    if (!variable)
        return false;
    double v = variable->getValue();
    if (v < r.minimum || v > r.maximum)
        return false;
    double candidate;
    // A band stops early at the next band's value if that is higher: with 50 here and 70 next, the
    // result is 70. In descending order, such as 80 then 50, the band's own value wins. The last
    // band is compared with the minimum instead.
    if (index < m_colorBands.size() - 1) {
        QZDeclarativeColorBand *next = bandAt(index + 1);
        QZSidFloat *nextVariable = next ? next->getSidVariable() : nullptr;
        candidate = nextVariable ? nextVariable->getValue() : v;
    } else if (const QZSidFloat *minVariable = getSidMinVariable()) {
        candidate = minVariable->getValue();
    } else {
        const QZSidFloat *main = getSidVariable();
        candidate = main ? main->getMinValue() : 0;
    }
    *value = std::max(v, candidate);
    return true;
}

void QZDeclarativeARoundGauge::setBandPaths(const QList<QPainterPath> &paths)
{
    // Equal paths need no repaint of their own.
    if (paths != m_bandPaths) {
        m_bandPaths = paths;
        update();
    }
    // The numbers can change while the paths stay equal, for instance on a gauge without bands, so
    // the range is compared separately. Wider numbers may also need a larger painted area.
    repaintIfRangeChanged();
    updatePaintedRect();
}

void QZDeclarativeARoundGauge::repaintIfRangeChanged()
{
    const Range r = range();
    if (r.minimum == m_shownRange.minimum && r.maximum == m_shownRange.maximum && r.divisor == m_shownRange.divisor)
        return;
    m_shownRange = r;
    update();
}

// Turns the band values into ring segments, from the maximum at the right end counterclockwise to
// the minimum. With a range of 0 to 100 and bands at 80, 50 and 0, the segments start at 0, 36 and
// 90 degrees and sweep 36, 54 and 90. Equal limits give no segments, which avoids a division by
// zero.
void QZDeclarativeARoundGauge::recalculateRanges()
{
    // The scale's size follows its numbers where the gauge chooses it.
    if (!m_bandRadiusSet)
        fitScale();
    QList<QPainterPath> paths;
    const Range r = range();
    if (!m_colorBands.isEmpty() && r.minimum != r.maximum) {
        // The ring lies inside the band square: a square of 80 with bandWidth 0.1 gives e = 8 and
        // an inner circle 64 wide.
        const qreal e = m_bandRect.width() * m_bandWidth;
        const QRectF inner = m_bandRect.adjusted(e, e, -e, -e);
        double upper = r.maximum;
        double acc = 0;
        for (int i = 0; i < m_colorBands.size(); ++i) {
            QPainterPath path;
            double v;
            if (bandLimits(i, r, &v)) {
                const double frac = (upper - v) / (r.maximum - r.minimum);
                if (frac > 0) {
                    // The ring segment as one outline: out along the outer
                    // arc, back along the inner one. (Two wedges from the
                    // centre cancelled by the odd-even fill leave their
                    // shared edges as faint lines once antialiased.)
                    const qreal start = acc * 180;
                    const qreal sweep = frac * 180;
                    path.arcMoveTo(m_bandRect, start);
                    path.arcTo(m_bandRect, start, sweep);
                    path.arcTo(inner, start + sweep, -sweep);
                    // Moved on only for a band that was drawn. After a skipped band the next one
                    // therefore starts at the same upper value and leaves no gap.
                    acc += frac;
                    upper = v;
                }
            }
            path.closeSubpath();
            // An empty path is appended for a skipped band too, because paint() pairs paths and
            // bands by index.
            paths.append(path);
        }
    }
    setBandPaths(paths);
}

void QZDeclarativeARoundGauge::recalculateRangesAnUpdate()
{
    recalculateRanges();
}

void QZDeclarativeARoundGauge::resizeGauge()
{
    // With a set radius the square is that share of the shorter side, centred: 200 by 100 with a
    // radius of 0.8 gives a square of 80 at (60, 10). Otherwise recalculateRanges() fits the
    // square itself.
    if (m_bandRadiusSet) {
        const qreal diameter = std::min(width(), height()) * m_bandRadius;
        setBandRectSilently(QRectF((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter));
    }
    recalculateRanges();
}

// The largest scale whose ticks and numbers all lie inside the item, around
// its centre: the numbers, in scaleFont made smaller until the widest fits a
// quarter of the width and a line of them a quarter of the height, stand
// beside the ends of the ticks (R = r * (1 + bandWidth) from the centre) and
// above the top tick. So R leaves the widest number and a pixel on either
// side (width / 2 - widest - 2), and a number's ascent and a pixel above
// (height / 2 - ascent - 1).
void QZDeclarativeARoundGauge::fitScale()
{
    const Range r = range();
    // A divisor of 0 is replaced by 1 here, so the fit still has finite numbers to measure
    // although none will be drawn.
    const QStringList texts = scaleTexts(r.minimum, r.maximum, r.divisor > 0 ? r.divisor : 1, m_scaleDecimalPlaces);
    const QFontMetrics scaleMetrics(m_scaleFont);
    QString widest;
    for (const QString &text : texts)
        if (scaleMetrics.horizontalAdvance(text) > scaleMetrics.horizontalAdvance(widest))
            widest = text;
    const qreal w = width();
    const qreal h = height();
    m_fittedFont = QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(m_scaleFont, widest,
                                                                               qMax(1, int(w / 4)),
                                                                               qMax(1, int(h / 4)));
    const QFontMetrics metrics(m_fittedFont);
    // Measured again over all texts, because the fitted font may differ in size from the one that
    // picked the widest text.
    int textWidth = 0;
    for (const QString &text : texts)
        textWidth = qMax(textWidth, metrics.horizontalAdvance(text));
    // For an item of 100 by 100, a text width of 20 and an ascent of 10, this is min(28, 39) = 28.
    // With bandWidth 0.1 the diameter becomes 56 / 1.1, about 50.9. The lower bound of 0 covers
    // items too small for their numbers.
    const qreal outer = qMax(0.0, std::min(w / 2 - textWidth - 2, h / 2 - metrics.ascent() - 1));
    const qreal diameter = std::min({2 * outer / (1 + m_bandWidth), w, h});
    setBandRectSilently(QRectF((w - diameter) / 2, (h - diameter) / 2, diameter, diameter));
    const qreal shorter = std::min(w, h);
    // The fitted size is published as bandRadius, so the property reads the share in use even if
    // it was not set. An item without area reports 1.
    const qreal radius = shorter > 0 ? diameter / shorter : 1;
    if (radius != m_bandRadius) {
        m_bandRadius = radius;
        Q_EMIT bandRadiusChanged();
    }
}

const QFont *QZDeclarativeARoundGauge::fittedFont() const
{
    // Null tells scaleLayout() to shrink scaleFont itself, as it must when the radius was given
    // from outside.
    return m_bandRadiusSet ? nullptr : &m_fittedFont;
}

void QZDeclarativeARoundGauge::refitScale()
{
    // The fit itself happens further down, in recalculateRanges(). A set radius does not depend on
    // fonts or numbers, so nothing is done then.
    if (!m_bandRadiusSet)
        resizeGauge();
}

void QZDeclarativeARoundGauge::refreshGauge()
{
    update();
    updatePaintedRect();
}

void QZDeclarativeARoundGauge::multiplierChanged()
{
    // Other numbers: the scale makes room for them where it chooses its size.
    refitScale();
    refreshGauge();
}

void QZDeclarativeARoundGauge::updateIndication()
{
    qreal angle = 0;
    const QZSidFloat *variable = getSidVariable();
    // Without a variable, or while locked or in gauge error, the angle is 0. Otherwise it counts
    // from the minimum end: 50 in a range of 0 to 200 gives 45 degrees, and values beyond the
    // limits stay at 0 or 180. Equal limits would divide by zero and give the middle, 90.
    if (variable && !m_securityLock && !m_gaugeErrorActive) {
        const Range r = range();
        if (r.minimum == r.maximum)
            angle = 90;
        else
            angle = qBound(0.0, (variable->getValue() - r.minimum) / (r.maximum - r.minimum) * 180, 180.0);
    }
    m_angle = angle;
    Q_EMIT angleChanged();
}

qreal QZDeclarativeARoundGauge::getAngle() const
{
    // An error only masks the stored angle. When it clears, updateError() emits angleChanged() and
    // the old angle shows again without being recomputed.
    return m_error || m_securityLock ? 0 : m_angle;
}

// --- other properties ------------------------------------------------------------

QString QZDeclarativeARoundGauge::getUnits() const
{
    return QZSidBinding::units(m_units, getSidVariable());
}

void QZDeclarativeARoundGauge::setUnits(const QString &units)
{
    if (!QZSidBinding::storeUnits(m_units, units))
        return;
    Q_EMIT unitsChanged();
}

void QZDeclarativeARoundGauge::setBandWidth(qreal width)
{
    if (width == m_bandWidth)
        return;
    // At 0.5 the ring reaches the centre; a larger share would turn the inner circle's size
    // negative.
    m_bandWidth = qBound(0.0, width, 0.5);
    refitScale();
    // refitScale() does nothing while a radius is set, so the band paths are rebuilt here for that
    // case.
    recalculateRanges();
    update();
    Q_EMIT bandWidthChanged();
}

void QZDeclarativeARoundGauge::setBandRadius(qreal radius)
{
    // Setting a radius ends the automatic fit, even if the value equals the fitted one. The square
    // must then be laid out anew, so the early return applies only if a radius had been set
    // before.
    const bool wasFitted = !m_bandRadiusSet;
    m_bandRadiusSet = true;
    if (radius == m_bandRadius && !wasFitted)
        return;
    const qreal bounded = qBound(0.0, radius, 1.0);
    const bool changed = bounded != m_bandRadius;
    m_bandRadius = bounded;
    resizeGauge();
    update();
    updatePaintedRect();
    if (changed)
        Q_EMIT bandRadiusChanged();
}

void QZDeclarativeARoundGauge::resetBandRadius()
{
    if (!m_bandRadiusSet)
        return;
    m_bandRadiusSet = false;
    // Returns to the fitted size; fitScale() emits bandRadiusChanged() if the radius differs from
    // the one that was set.
    resizeGauge();
    update();
    updatePaintedRect();
}

void QZDeclarativeARoundGauge::setScaleFont(const QFont &font)
{
    if (font == m_scaleFont)
        return;
    m_scaleFont = font;
    refitScale();
    update();
    // With a set radius refitScale() does nothing, so the room for the new font's numbers is
    // measured here.
    updatePaintedRect();
    Q_EMIT scaleFontChanged();
}

void QZDeclarativeARoundGauge::setScaleFontColor(const QColor &color)
{
    if (color == m_scaleFontColor)
        return;
    m_scaleFontColor = color;
    update();
    Q_EMIT scaleFontColorChanged();
}

void QZDeclarativeARoundGauge::setScaleDecimalPlaces(int places)
{
    if (places == m_scaleDecimalPlaces)
        return;
    m_scaleDecimalPlaces = places;
    refitScale();
    update();
    updatePaintedRect();
    Q_EMIT scaleDecimalPlacesChanged();
}

void QZDeclarativeARoundGauge::setBandRect(const QRectF &rect)
{
    if (rect == m_bandRect)
        return;
    m_bandRect = rect;
    updatePaintedRect();
    Q_EMIT bandRectChanged();
}

// --- colour bands ----------------------------------------------------------------

QQmlListProperty<QZDeclarativeColorBand> QZDeclarativeARoundGauge::colorBand()
{
    // The callbacks are static and find their gauge through the list's object pointer, which is
    // why this is passed and the data pointer stays null.
    return QQmlListProperty<QZDeclarativeColorBand>(this, nullptr, &appendBand, &bandCount, &band, &clearBands);
}

void QZDeclarativeARoundGauge::appendBand(QQmlListProperty<QZDeclarativeColorBand> *list,
                                          QZDeclarativeColorBand *band)
{
    auto *gauge = static_cast<QZDeclarativeARoundGauge *>(list->object);
    gauge->m_colorBands.append(band);
    // During creation bands are only stored; componentComplete() connects them in one go. Later
    // additions take effect at once.
    if (gauge->m_completed)
        gauge->rewireBands();
}

qsizetype QZDeclarativeARoundGauge::bandCount(QQmlListProperty<QZDeclarativeColorBand> *list)
{
    return static_cast<QZDeclarativeARoundGauge *>(list->object)->m_colorBands.size();
}

QZDeclarativeColorBand *QZDeclarativeARoundGauge::band(QQmlListProperty<QZDeclarativeColorBand> *list,
                                                       qsizetype index)
{
    return static_cast<QZDeclarativeARoundGauge *>(list->object)->bandAt(int(index));
}

void QZDeclarativeARoundGauge::clearBands(QQmlListProperty<QZDeclarativeColorBand> *list)
{
    auto *gauge = static_cast<QZDeclarativeARoundGauge *>(list->object);
    gauge->m_colorBands.clear();
    if (gauge->m_completed)
        gauge->rewireBands();
}

// Each band's value and its later variable changes reach the gauge through
// exactly one connection per band object, however often this runs.
bool QZDeclarativeARoundGauge::scaleReceived() const
{
    // An unbound variable does not hold the scale back, since range() has a fallback for it; a
    // bound one does until its value has been received.
    for (const QZSidBinding *binding : {&m_minVariable, &m_maxVariable, &m_multiplierVariable}) {
        if (binding->isBound() && !binding->valueReceived())
            return false;
    }
    return true;
}

bool QZDeclarativeARoundGauge::bandReceived(int index) const
{
    const QZDeclarativeColorBand *band = bandAt(index);
    const QZSidFloat *variable = band ? band->getSidVariable() : nullptr;
    // False as well for a destroyed band or one without a variable, so paint() can use this as its
    // check for filling the segment.
    return variable && variable->getValueReceived();
}

void QZDeclarativeARoundGauge::rewireBands()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_bandConnections))
        disconnect(connection);
    m_bandConnections.clear();
    QList<QZDeclarativeColorBand *> seen;
    for (const QPointer<QZDeclarativeColorBand> &band : std::as_const(m_colorBands)) {
        // A band may be in the list twice, for example through the property and as a child; it is
        // connected once.
        if (!band || seen.contains(band.data()))
            continue;
        seen.append(band.data());
        // Queued because rewireBands() cuts the band connections, including the one that called
        // it. It runs from the event loop, after the band has finished emitting its signal.
        m_bandConnections.append(connect(band.data(), &QZDeclarativeColorBand::sidVariableChanged, this,
                                         &QZDeclarativeARoundGauge::rewireBands, Qt::QueuedConnection));
        m_bandConnections.append(connect(band.data(), &QZDeclarativeColorBand::colorChanged, this,
                                         &QZDeclarativeARoundGauge::refreshGauge));
        if (QZSidFloat *variable = band->getSidVariable()) {
            m_bandConnections.append(connect(variable, &QZSidVariable::valueChanged, this,
                                             &QZDeclarativeARoundGauge::recalculateRangesAnUpdate));
            m_bandConnections.append(connect(variable, &QZSidVariable::valueReceivedChanged, this,
                                             &QZDeclarativeARoundGauge::refreshGauge));
        }
    }
    // componentComplete() calls this before it sets the flag and then does both steps itself, so
    // they run once there.
    if (m_completed) {
        activateSidVariables();
        recalculateRanges();
    }
}

void QZDeclarativeARoundGauge::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    // Bands declared as plain children are added after those already in the list. Their order
    // counts, as each segment starts where the one before it ended.
    for (QObject *child : children()) {
        if (auto *band = qobject_cast<QZDeclarativeColorBand *>(child))
            m_colorBands.append(band);
    }
    rewireBands();
    // Must be set before the next call, which skips the bands until the flag is true.
    m_completed = true;
    activateSidVariables();
    recalculateRanges();
    // Comes last, so that a gauge error found while checking the bands already holds the angle at
    // 0.
    updateIndication();
}

// --- painting ------------------------------------------------------------------------

void QZDeclarativeARoundGauge::paint(QPainter *painter)
{
    painter->save();
    // The painted area may begin above and left of the item (paintedRect()).
    painter->translate(-m_paintedRect.topLeft());
    painter->setPen(m_scaleFontColor);
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setRenderHint(QPainter::Antialiasing, smooth());

    if (showsScale()) {
        // m_bandPaths has an entry for each band in the list at the time of the last
        // recalculation, or none at all when the limits are equal. A band destroyed since then
        // comes back as null and is skipped.
        for (int i = 0; i < m_bandPaths.size(); ++i) {
            QZDeclarativeColorBand *band = bandAt(i);
            if (band && bandReceived(i))
                painter->fillPath(m_bandPaths.at(i), band->getColor());
        }
    }

    const Range range = this->range();
    const ScaleLayout layout = scaleLayout(m_bandRect, m_bandWidth, width(), m_scaleFont, fittedFont(),
                                           m_scaleDecimalPlaces, range.minimum, range.maximum, range.divisor);
    painter->setFont(m_scaleFont);
    // The ticks are drawn in any state; the bands and the numbers depend on showsScale().
    for (const QLineF &tick : layout.ticks)
        painter->drawLine(tick);
    if (showsScale()) {
        painter->setFont(layout.font);
        for (const ScaleLayout::Number &number : layout.numbers)
            painter->drawText(number.baseline, number.text);
    }
    painter->restore();
}

// The item's box, the ticks and the numbers (also while they are hidden, so
// that showing them again does not resize the painted area), a pixel wider
// for antialiased edges.
QRect QZDeclarativeARoundGauge::paintedRect() const
{
    const Range range = this->range();
    const ScaleLayout layout = scaleLayout(m_bandRect, m_bandWidth, width(), m_scaleFont, fittedFont(),
                                           m_scaleDecimalPlaces, range.minimum, range.maximum, range.divisor);
    // Starting from the item's own box, the result is never smaller than the item.
    QRectF rect(0, 0, width(), height());
    // A level or upright tick has a rectangle without height or width; the added pixel gives it an
    // area.
    for (const QLineF &tick : layout.ticks)
        rect |= QRectF(tick.p1(), tick.p2()).normalized().adjusted(-1, -1, 1, 1);
    const QFontMetricsF metrics(layout.font);
    for (const ScaleLayout::Number &number : layout.numbers) {
        // The baseline lies below the top of the text by the ascent, so the box starts that far
        // above it.
        const QRectF text(number.baseline.x(), number.baseline.y() - metrics.ascent(),
                          metrics.horizontalAdvance(number.text), metrics.height());
        rect |= text.adjusted(-1, -1, 1, 1);
    }
    // Rounds outwards to whole pixels, so no edge is cut off.
    return rect.toAlignedRect();
}

void QZDeclarativeARoundGauge::updatePaintedRect()
{
    const QRect rect = paintedRect();
    if (rect == m_paintedRect)
        return;
    m_paintedRect = rect;
    setContentsSize(rect.size());
    // If only the corner moved, the size is unchanged, yet the content must be drawn with the new
    // offset and the transform node updated.
    update();
}

// A painted item's texture starts at the item's corner and cannot reach
// left of or above it; the scale may. The texture is made as large as the
// painted rectangle and a transform node moves it to that rectangle's corner.
QSGNode *QZDeclarativeARoundGauge::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data)
{
    // The old node is the transform returned by the previous call, or null the first time; the
    // base class's own node is its first child.
    auto *shift = static_cast<QSGTransformNode *>(oldNode);
    QSGNode *oldContent = shift ? shift->firstChild() : nullptr;
    QSGNode *content = QQuickPaintedItem::updatePaintNode(oldContent, data);
    // The base class has nothing to show, so the transform node is deleted too and the scene graph
    // gets no node.
    if (!content) {
        delete shift;
        return nullptr;
    }
    if (!shift)
        shift = new QSGTransformNode;
    // The base class may hand back its old node, which is already a child here, or a new one,
    // which has to be attached.
    if (content->parent() != shift)
        shift->appendChildNode(content);
    QMatrix4x4 matrix;
    matrix.translate(m_paintedRect.x(), m_paintedRect.y());
    // Setting a matrix marks the node as changed, so an equal one is left alone.
    if (shift->matrix() != matrix)
        shift->setMatrix(matrix);
    return shift;
}
