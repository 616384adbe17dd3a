/*
 * Keeps the wanted font in m_font and gives the base class a font derived from it. Signals about
 * text, layout, size and the label's own settings lead to updateFont(), which either passes m_font
 * on or has it fitted to the box. The text and size signals are connected only while scaling is
 * on.
 */
#include "qzdeclarativelabel.h"

#include "qzdeclarativestyle.h"
#include "qzdeclarativestyleinternal.h"

QZDeclarativeLabel::QZDeclarativeLabel(QQuickItem *parent)
    : QQuickText(parent)
    , m_font(QZDeclarativeStyle::getFontMedium())
{
    setVAlign(AlignVCenter);
    setHAlign(AlignHCenter);
    setColor(QColor(QStringLiteral("#000000")));
    setClip(true);
    // This is the label's own fontChanged(), emitted by setLabelFont(). The setFont() call in
    // updateFont() raises the base class's signal instead, so the two do not loop.
    connect(this, &QZDeclarativeLabel::fontChanged, this, &QZDeclarativeLabel::updateFont);
    connect(this, &QZDeclarativeLabel::scaleDimensionChanged, this, &QZDeclarativeLabel::updateFont);
    connectTextSignals();
    updateFont();
}

QZDeclarativeLabel::~QZDeclarativeLabel()
{
    // The item base may still report its own changes while it is destroyed.
    disconnect(this, nullptr, this, nullptr);
}

void QZDeclarativeLabel::connectTextSignals()
{
    // The handles are kept so that switching scaling off removes exactly these and leaves the two
    // constructor connections alone.
    m_textConnections = {
        connect(this, &QQuickText::textChanged, this, &QZDeclarativeLabel::updateFont),
        connect(this, &QQuickText::wrapModeChanged, this, &QZDeclarativeLabel::updateFont),
        connect(this, &QQuickText::textFormatChanged, this, &QZDeclarativeLabel::updateFont),
        connect(this, &QQuickText::elideModeChanged, this, &QZDeclarativeLabel::updateFont),
        connect(this, &QQuickItem::widthChanged, this, &QZDeclarativeLabel::updateFont),
        connect(this, &QQuickItem::heightChanged, this, &QZDeclarativeLabel::updateFont),
    };
}

void QZDeclarativeLabel::disconnectTextSignals()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_textConnections))
        disconnect(connection);
    m_textConnections.clear();
}

void QZDeclarativeLabel::setScaleText(bool scale)
{
    if (m_scaleText == scale)
        return;
    m_scaleText = scale;
    if (scale)
        connectTextSignals();
    else
        disconnectTextSignals();
    // Needed in both directions: switching off must bring back the unscaled m_font.
    updateFont();
    Q_EMIT scaleTextChanged();
}

void QZDeclarativeLabel::setScaleDimension(int dimension)
{
    if (dimension == m_scaleDimension)
        return;
    // Drops unknown bits: 7 & 6 gives 6 (both directions), while 1 & 6 gives 0.
    m_scaleDimension = dimension & (ScaleWidth | ScaleHeight);
    Q_EMIT scaleDimensionChanged();
}

void QZDeclarativeLabel::setLabelFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    Q_EMIT fontChanged();
}

void QZDeclarativeLabel::updateFont()
{
    if (!m_scaleText) {
        QQuickText::setFont(m_font);
        return;
    }
    // A direction that is not scaled is passed as 0. The cast cuts fractions, so a height of 49.8
    // gives a limit of 49, not 50.
    const int limitHeight = (m_scaleDimension & ScaleHeight) ? int(height()) : 0;
    const int limitWidth = (m_scaleDimension & ScaleWidth) ? int(width()) : 0;
    // Always starts from m_font, never from the font last drawn, so the text can grow again when
    // the box does.
    QQuickText::setFont(QZDeclarativeStyleInternal::matchFontPixelSizeToTextAndSize(m_font, text(), limitWidth, limitHeight));
}
