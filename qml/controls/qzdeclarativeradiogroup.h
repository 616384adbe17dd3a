#ifndef QZDECLARATIVERADIOGROUP_H
#define QZDECLARATIVERADIOGROUP_H

#include "qtzarvelqml_export.h"

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QZDeclarativeARadioBox;

/*
 * QZDeclarativeRadioGroup (QML RadioGroup): makes the radio boxes inside it
 * exclusive. When one box becomes checked, every other box of the group is
 * set unchecked (which writes only to writable bound boxes). The group finds
 * its boxes among all its descendants when QML completes it, and follows boxes
 * added or removed later; a destroyed box is forgotten.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeRadioGroup : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RadioGroup)

public:
    explicit QZDeclarativeRadioGroup(QQuickItem *parent = nullptr);
    ~QZDeclarativeRadioGroup() override;

    // The boxes the group keeps exclusive (destroyed ones left out).
    QList<QZDeclarativeARadioBox *> radioBoxes() const;

protected Q_SLOTS:
    void update();

protected:
    void componentComplete() override;
    void childEvent(QChildEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void addBoxesOf(QObject *object);
    void removeBoxesOf(QObject *object);
    void addBox(QZDeclarativeARadioBox *box);

    QList<QPointer<QZDeclarativeARadioBox>> m_boxes;
};

#endif // QZDECLARATIVERADIOGROUP_H
