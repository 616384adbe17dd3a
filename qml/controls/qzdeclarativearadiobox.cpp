/*
 * Makes a click, a Return or Enter key or a mouse release set the box, with no path here that
 * clears it.
 */
#include "qzdeclarativearadiobox.h"

#include <QKeyEvent>
#include <QMouseEvent>

QZDeclarativeARadioBox::QZDeclarativeARadioBox(QQuickItem *parent)
    : QZDeclarativeACheckBox(parent)
{
}

QZDeclarativeARadioBox::~QZDeclarativeARadioBox() = default;

void QZDeclarativeARadioBox::clicked()
{
    forceActiveFocus();
    setChecked(true);
}

void QZDeclarativeARadioBox::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!getReadOnly() && getSidVariable())
            writeChecked(true);
        event->accept();
        return;
    }
    // Goes straight to QQuickItem, so the check box's own key release handling does not run for
    // other keys.
    QQuickItem::keyReleaseEvent(event);
}

void QZDeclarativeARadioBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (!getReadOnly() && getSidVariable())
        writeChecked(true);
    event->setAccepted(event->button() == Qt::LeftButton);
}
