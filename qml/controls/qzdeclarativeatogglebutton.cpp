#include "qzdeclarativeatogglebutton.h"

#include <qzsidbool.h>

QZDeclarativeAToggleButton::QZDeclarativeAToggleButton(QQuickItem *parent)
    : QZDeclarativeBoolButtonBase(parent)
{
    connect(this, &QZDeclarativeAButton::clicked, this, &QZDeclarativeAToggleButton::onClicked);
}

QZDeclarativeAToggleButton::~QZDeclarativeAToggleButton() = default;

void QZDeclarativeAToggleButton::onClicked()
{
    // A click can also come from a confirmation answer: the read-only state
    // (which covers the write lock) is checked here as well.
    QZSidBool *variable = getSidVariable();
    if (!binding().canWrite(readOnlyRequested(), true))
        return;
    variable->setValue(!variable->getValue());
}
