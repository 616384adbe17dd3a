/*
 * Keeps at most one of a set of radio boxes checked by listening to their checked signals. Boxes
 * are collected by a full scan on completion and then followed through two routes, QObject child
 * events and visual item changes, which may report the same box twice. The list therefore holds
 * each box once, and a box that leaves is both disconnected and removed.
 */
#include "qzdeclarativeradiogroup.h"

#include "qzdeclarativearadiobox.h"

#include <QChildEvent>

QZDeclarativeRadioGroup::QZDeclarativeRadioGroup(QQuickItem *parent)
    : QQuickItem(parent)
{
}

QZDeclarativeRadioGroup::~QZDeclarativeRadioGroup()
{
    // Child boxes are destroyed later, by the base classes, and must not call into a group whose
    // own part is already gone.
    for (const QPointer<QZDeclarativeARadioBox> &box : std::as_const(m_boxes)) {
        if (box)
            disconnect(box, nullptr, this, nullptr);
    }
}

QList<QZDeclarativeARadioBox *> QZDeclarativeRadioGroup::radioBoxes() const
{
    QList<QZDeclarativeARadioBox *> boxes;
    for (const QPointer<QZDeclarativeARadioBox> &box : m_boxes) {
        if (box)
            boxes << box.data();
    }
    return boxes;
}

void QZDeclarativeRadioGroup::addBox(QZDeclarativeARadioBox *box)
{
    for (const QPointer<QZDeclarativeARadioBox> &known : std::as_const(m_boxes)) {
        if (known == box)
            return;
    }
    m_boxes.append(box);
    connect(box, &QZDeclarativeACheckBox::checkedChanged, this, &QZDeclarativeRadioGroup::update,
            Qt::UniqueConnection);
}

void QZDeclarativeRadioGroup::addBoxesOf(QObject *object)
{
    // findChildren() searches below the object but leaves out the object itself, so that is tested
    // separately.
    if (auto *box = qobject_cast<QZDeclarativeARadioBox *>(object))
        addBox(box);
    const QList<QZDeclarativeARadioBox *> inside = object->findChildren<QZDeclarativeARadioBox *>();
    for (QZDeclarativeARadioBox *box : inside)
        addBox(box);
}

void QZDeclarativeRadioGroup::removeBoxesOf(QObject *object)
{
    QList<QZDeclarativeARadioBox *> leaving = object->findChildren<QZDeclarativeARadioBox *>();
    if (auto *box = qobject_cast<QZDeclarativeARadioBox *>(object))
        leaving << box;
    for (QZDeclarativeARadioBox *box : std::as_const(leaving)) {
        disconnect(box, nullptr, this, nullptr);
        m_boxes.removeAll(box);
    }
}

void QZDeclarativeRadioGroup::componentComplete()
{
    QQuickItem::componentComplete();
    // Child events may have collected boxes during construction. They are disconnected before the
    // list is cleared, so that a box no longer inside does not keep calling update().
    for (const QPointer<QZDeclarativeARadioBox> &box : std::as_const(m_boxes)) {
        if (box)
            disconnect(box, nullptr, this, nullptr);
    }
    m_boxes.clear();
    addBoxesOf(this);
}

void QZDeclarativeRadioGroup::childEvent(QChildEvent *event)
{
    // A child announced while it is still being built is not a radio box yet;
    // the item-level change below (or componentComplete) finds it later.
    if (event->added())
        addBoxesOf(event->child());
    else if (event->removed())
        removeBoxesOf(event->child());
    QQuickItem::childEvent(event);
}

void QZDeclarativeRadioGroup::itemChange(ItemChange change, const ItemChangeData &value)
{
    // Before completion nothing needs following here, since componentComplete() scans everything.
    // Afterwards this catches items whose visual parent changes without a change of QObject
    // parent.
    if (isComponentComplete()) {
        if (change == ItemChildAddedChange && value.item)
            addBoxesOf(value.item);
        else if (change == ItemChildRemovedChange && value.item)
            removeBoxesOf(value.item);
    }
    QQuickItem::itemChange(change, value);
}

void QZDeclarativeRadioGroup::update()
{
    auto *source = qobject_cast<QZDeclarativeARadioBox *>(sender());
    // This also ends the recursion: checking B unchecks A, A's own signal comes back here, and A
    // is no longer checked.
    if (!source || !source->getChecked())
        return;
    // A box must still be in the list to clear the others.
    bool member = false;
    for (const QPointer<QZDeclarativeARadioBox> &box : std::as_const(m_boxes))
        member = member || box == source;
    if (!member)
        return;
    for (int i = m_boxes.size() - 1; i >= 0; --i) {
        QZDeclarativeARadioBox *box = m_boxes.at(i);
        if (box && box != source)
            box->setChecked(false);
    }
}
