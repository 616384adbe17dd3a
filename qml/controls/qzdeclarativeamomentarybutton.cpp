#include "qzdeclarativeamomentarybutton.h"

#include <qzsidbool.h>

QZDeclarativeAMomentaryButton::QZDeclarativeAMomentaryButton(QQuickItem *parent)
    : QZDeclarativeBoolButtonBase(parent)
{
    connect(this, &QZDeclarativeAButton::pressChanged, this, &QZDeclarativeAMomentaryButton::onPressChanged);
}

QZDeclarativeAMomentaryButton::~QZDeclarativeAMomentaryButton() = default;

// A function held on the variable being replaced ends first.
void QZDeclarativeAMomentaryButton::variableReplacing()
{
    QZSidBool *previous = getSidVariable();
    if (m_holding && previous)
        previous->setValue(false);
    m_holding = false;
}

void QZDeclarativeAMomentaryButton::writeInProgressUpdated()
{
    writePress();
}

void QZDeclarativeAMomentaryButton::onPressChanged()
{
    writePress();
}

// A true written by this button is always taken back, even when the button
// became read-only (disabled, locked) while held: a held function must end.
void QZDeclarativeAMomentaryButton::writePress()
{
    QZSidBool *variable = getSidVariable();
    if (!variable || variable->getWriteInProgress())
        return;
    if (getPress()) {
        if (getReadOnly())
            return;
        variable->setValue(true);
        m_holding = true;
    } else if (!getReadOnly() || m_holding) {
        variable->setValue(false);
        m_holding = false;
    }
}

// A hidden button lets go of what it holds.
void QZDeclarativeAMomentaryButton::visibilityFollowing()
{
    QZSidBool *variable = getSidVariable();
    if (variable && !isVisible() && (!getReadOnly() || m_holding)) {
        variable->setValue(false);
        m_holding = false;
    }
}
