#ifndef QZDECLARATIVEDROPDOWNLISTBUTTONS_H
#define QZDECLARATIVEDROPDOWNLISTBUTTONS_H

#include "qtzarvelqml_export.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "qzdeclarativeabutton.h"

/*
 * Attached to a drop-down list written in QML: two AButtons that move the
 * list's selection up and down. The buttons are hidden until the owner's
 * `expanded` property turns true; then each click calls the owner's
 * moveSelectionUp() / moveSelectionDown(). The owner must offer the
 * `expanded` property with its expandedChanged() signal and the two
 * functions; without the signal every assignment is ignored.
 *
 * Each button is wired to the owner at most once, however often the owner
 * reports itself expanded: one click, one move.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeDropDownListAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QZDeclarativeAButton *moveSelectionUp READ getMoveSelectionUp WRITE setMoveSelectionUp
                   NOTIFY moveSelectionUpChanged)
    Q_PROPERTY(QZDeclarativeAButton *moveSelectionDown READ getMoveSelectionDown WRITE setMoveSelectionDown
                   NOTIFY moveSelectionDownChanged)

public:
    explicit QZDeclarativeDropDownListAttached(QObject *owner);
    ~QZDeclarativeDropDownListAttached() override;

    QZDeclarativeAButton *getMoveSelectionUp() const;
    void setMoveSelectionUp(QZDeclarativeAButton *button);
    QZDeclarativeAButton *getMoveSelectionDown() const;
    void setMoveSelectionDown(QZDeclarativeAButton *button);

Q_SIGNALS:
    void moveSelectionUpChanged();
    void moveSelectionDownChanged();

private Q_SLOTS:
    void expandedChange();

private:
    // One of the two buttons and what it is wired to.
    struct Side
    {
        QPointer<QZDeclarativeAButton> button;
        QMetaObject::Connection connection;
        const char *ownerFunction = nullptr;
    };

    void setButton(Side &side, QZDeclarativeAButton *button, void (QZDeclarativeDropDownListAttached::*notify)());
    void wire(Side &side);
    void unwire(Side &side);

    bool m_connected = false;
    Side m_up;
    Side m_down;
};

// Names the attached type only; never instantiated from QML.
class QTZARVELQML_TEST_EXPORT QZDeclarativeDropDownListButtons : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DropDownListButtons)
    QML_UNCREATABLE("DropDownListButtons is an abstract class and an instance of it cannot be created, use it only for attached properties.")
    QML_ATTACHED(QZDeclarativeDropDownListAttached)

public:
    static QZDeclarativeDropDownListAttached *qmlAttachedProperties(QObject *owner);
};

#endif // QZDECLARATIVEDROPDOWNLISTBUTTONS_H
