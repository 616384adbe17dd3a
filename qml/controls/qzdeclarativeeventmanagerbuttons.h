/*
 * Declares the attached object that holds six button slots, and the uncreatable QML type through
 * which it is attached. The property accessors are thin: each picks its slot by Kind, and the
 * setters all go through setButton(), so rules about replacing a button belong there. What is
 * visible at a given moment follows from the private slots, which react to the attachee's signals.
 */
#ifndef QZDECLARATIVEEVENTMANAGERBUTTONS_H
#define QZDECLARATIVEEVENTMANAGERBUTTONS_H

#include "qtzarvelqml_export.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// A forward declaration is enough for the pointers here; Q_MOC_INCLUDE below supplies the full
// type to the code moc generates.
class QZDeclarativeAButton;

/*
 * The event buttons of an event screen, attached to its AAEventManager: the
 * single-event buttons show while the screen is in edit mode, the all-events
 * buttons while the screen has the focus and may write. A shown button's
 * click calls the screen's function of the same name (acknowledgeEvent(),
 * overrideAll(), ...). Buttons start hidden.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeEventManagerAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QZDeclarativeAButton *acknowledgeEvent READ acknowledgeEvent WRITE setAcknowledgeEvent NOTIFY
                   acknowledgeEventChanged)
    Q_PROPERTY(QZDeclarativeAButton *overrideEvent READ overrideEvent WRITE setOverrideEvent NOTIFY
                   overrideEventChanged)
    Q_PROPERTY(QZDeclarativeAButton *resetEvent READ resetEvent WRITE setResetEvent NOTIFY resetEventChanged)
    Q_PROPERTY(QZDeclarativeAButton *acknowledgeAll READ acknowledgeAll WRITE setAcknowledgeAll NOTIFY
                   acknowledgeAllChanged)
    Q_PROPERTY(QZDeclarativeAButton *overrideAll READ overrideAll WRITE setOverrideAll NOTIFY overrideAllChanged)
    Q_PROPERTY(QZDeclarativeAButton *resetAll READ resetAll WRITE setResetAll NOTIFY resetAllChanged)
    Q_MOC_INCLUDE("qzdeclarativeabutton.h")

public:
    explicit QZDeclarativeEventManagerAttached(QObject *attachee);
    ~QZDeclarativeEventManagerAttached() override;

    // Each getter returns null if no button was assigned or if the assigned one has been deleted.
    QZDeclarativeAButton *acknowledgeEvent() const { return m_buttons[AcknowledgeEvent].button.data(); }
    // Passing null is allowed and empties the slot; the former button is hidden and disconnected.
    void setAcknowledgeEvent(QZDeclarativeAButton *button) { setButton(AcknowledgeEvent, button); }
    QZDeclarativeAButton *overrideEvent() const { return m_buttons[OverrideEvent].button.data(); }
    void setOverrideEvent(QZDeclarativeAButton *button) { setButton(OverrideEvent, button); }
    QZDeclarativeAButton *resetEvent() const { return m_buttons[ResetEvent].button.data(); }
    void setResetEvent(QZDeclarativeAButton *button) { setButton(ResetEvent, button); }
    QZDeclarativeAButton *acknowledgeAll() const { return m_buttons[AcknowledgeAll].button.data(); }
    void setAcknowledgeAll(QZDeclarativeAButton *button) { setButton(AcknowledgeAll, button); }
    QZDeclarativeAButton *overrideAll() const { return m_buttons[OverrideAll].button.data(); }
    void setOverrideAll(QZDeclarativeAButton *button) { setButton(OverrideAll, button); }
    QZDeclarativeAButton *resetAll() const { return m_buttons[ResetAll].button.data(); }
    void setResetAll(QZDeclarativeAButton *button) { setButton(ResetAll, button); }

Q_SIGNALS:
    // Emitted from setButton() once the slot holds the new button, so a handler reads the new
    // value.
    void acknowledgeEventChanged();
    void overrideEventChanged();
    void resetEventChanged();
    void acknowledgeAllChanged();
    void overrideAllChanged();
    void resetAllChanged();

private Q_SLOTS:
    // The constructor connects these by signature text. A changed name or parameter list still
    // compiles but breaks the connection at run time.
    void editedChange(bool edited);
    void focusChange(bool focus);
    void writeLockChange(bool readOnly);

private:
    // The order must match functionNames in the source file: ResetEvent is 2 and picks
    // "resetEvent". KindCount stays last because it sizes m_buttons.
    enum Kind { AcknowledgeEvent, OverrideEvent, ResetEvent, AcknowledgeAll, OverrideAll, ResetAll, KindCount };
    struct Slot
    {
        // Guarded, as the button may be deleted independently of this object.
        QPointer<QZDeclarativeAButton> button;
        // Non-empty while the button is wired; show() tests it to avoid a second connection.
        QMetaObject::Connection connection;
    };

    void setButton(Kind kind, QZDeclarativeAButton *button);
    void show(Kind kind);
    void hide(Kind kind);

    QPointer<QObject> m_attachee;
    Slot m_buttons[KindCount];
    // The last state reported by readOnlyChanged(); false until that signal first arrives.
    bool m_writeLocked = false;
};

// Names the attached type only; never instantiated from QML.
class QTZARVELQML_TEST_EXPORT QZDeclarativeEventManagerButtons : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EventManagerButtons)
    QML_UNCREATABLE("EventManagerButtons is an abstract class and an instance of it cannot be created, use it only for attached properties.")
    QML_ATTACHED(QZDeclarativeEventManagerAttached)

public:
    static QZDeclarativeEventManagerAttached *qmlAttachedProperties(QObject *attachee);
};

#endif // QZDECLARATIVEEVENTMANAGERBUTTONS_H
