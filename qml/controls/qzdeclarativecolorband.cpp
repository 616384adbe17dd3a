/*
 * Stores a gauge band's colour and limit variable, and signals changes.
 */
#include "qzdeclarativecolorband.h"

#include <qzsidfloat.h>

QZDeclarativeColorBand::QZDeclarativeColorBand(QObject *parent)
    : QObject(parent)
{
}

QZDeclarativeColorBand::~QZDeclarativeColorBand() = default;

void QZDeclarativeColorBand::setColor(const QColor &color)
{
    m_color = color;
    Q_EMIT colorChanged();
}

QZSidFloat *QZDeclarativeColorBand::getSidVariable() const
{
    return m_variable.data();
}

// The band does not own the variable; the QPointer reads null once the variable is destroyed.
void QZDeclarativeColorBand::setSidVariable(QZSidFloat *variable)
{
    if (m_variable.data() == variable)
        return;
    m_variable = variable;
    Q_EMIT sidVariableChanged();
}
