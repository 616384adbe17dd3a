#ifndef QZSIDBINDING_H
#define QZSIDBINDING_H

#include "qtzarvelqml_export.h"

#include <qzsidvariable.h>

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <utility>

class QQuickItem;

/*
 * QZSidBinding: how a panel control holds one control variable. Every widget of
 * the module binds its variables through one QZSidBinding per variable property
 * (sidVariable, sidMinVariable, ...), so that all of them follow the same rules:
 *
 *  - Holding. The variable is held by a guarded pointer: the widget never owns,
 *    creates or deletes it (the Device does); when the device deletes it the
 *    binding reads null and every call below is a no-op.
 *  - Binding (rebind()). Same pointer: nothing, returns false. Otherwise the old
 *    variable is deactivated and every connection made through track() is
 *    removed; the new pointer is stored; the widget's signal list is connected
 *    through the given function (use track() for each connect so the next
 *    rebind removes exactly those); the new variable is activated while the item
 *    is visible. The widget then emits sidVariableChanged() and re-evaluates its
 *    derived state (effective read-only, security lock, error, in its own order)
 *    with the helpers below, each flag's signal only on change (updateFlag()).
 *  - Activation follows visibility. The binding listens to the item's
 *    visibleChanged() itself (effective visibility: hiding an ancestor counts)
 *    and calls setActive(isVisible()). The widget calls activate() from its
 *    componentComplete() after the base and from its activateSidVariables()
 *    slot. While the item is still being created by QML (before
 *    componentComplete) nothing is activated, so a widget created invisible
 *    never reaches the connection's read list.
 *  - Bound while QML creates the item. A QML binding that reads the widget's
 *    sidVariable while the widget's own sidVariable binding is still pending
 *    makes QML evaluate that one first, in the middle of the reader's
 *    evaluation: the state signals the widget then emits reach a binding that
 *    is still running, which QML drops, so the reader keeps the state it read
 *    before (error, errorMessage, securityLock, ...). A binding that took a
 *    variable before the item was complete therefore announces the widget's
 *    state properties once more when activate() first runs on the complete
 *    item; from then on every change is announced as it happens.
 *  - Release. A binding destroyed with its widget deactivates its variable, so
 *    no variable stays polled after the last widget that showed it is gone.
 *  - Item signals. Do not connect the item's own visibleChanged(),
 *    enabledChanged() or activeFocusChanged() to the widget's slots directly:
 *    QQuickItem's destructor may still emit them after the widget's part is
 *    gone. Hand such connections to trackItem(); the binding removes them when
 *    it is destroyed (declare the binding after the members those slots use).
 *  - Error: no variable, an invalid one (name not in the definition) or a
 *    non-zero error code. errorMessage(): the variable's error message while in
 *    error (empty for an invalid variable without a read error).
 *  - Security lock: the variable's read security lock (false without one).
 *  - Effective read-only (writing widgets): the widget's own readOnly flag, or
 *    the item disabled, or a bound variable that is invalid, ReadOnly,
 *    HiddenRead or write-security-locked. Input is blocked when effectively
 *    read-only or no variable is bound.
 *  - Writing: canWrite() says whether a write may go out (not read-only, a
 *    variable bound, optionally no write in progress); the widget then calls the
 *    typed setValue() of the variable, which clamps, stores and sends.
 *  - Focus loss: clearWriteErrors() clears the codes 7, 9 and 10, in that order.
 *    A writing widget hands each change of its active focus to
 *    itemFocusChanged(), which clears them when the focus is lost: a failed
 *    write stays shown until the user leaves the widget.
 *
 * Typical widget code:
 *
 *     void QZDeclarativeALed::setSidVariable(QZSidBool *variable)
 *     {
 *         if (!m_binding.rebind(variable, [this](QZSidVariable *v) {
 *                 m_binding.track(connect(v, &QZSidVariable::valueChanged, this, &QZDeclarativeALed::onChanged));
 *                 m_binding.track(connect(v, &QZSidVariable::errorChanged, this, &QZDeclarativeALed::updateError));
 *             }))
 *             return;
 *         Q_EMIT sidVariableChanged();
 *         updateSecurityLock();
 *         updateError();
 *     }
 *     void QZDeclarativeALed::updateError()
 *     {
 *         QZSidBinding::updateError(m_error, m_notifiedErrorMessage, m_binding.hasError(),
 *                                   [this] { return getErrorMessage(); }, [this] { Q_EMIT errorChanged(); });
 *     }
 */
class QTZARVELQML_TEST_EXPORT QZSidBinding
{
public:
    // Ordering of the two release steps of rebind(); some widgets deactivate the
    // old variable before removing its connections.
    enum class ReleaseOrder { DisconnectFirst, DeactivateFirst };

    explicit QZSidBinding(QQuickItem *item);
    ~QZSidBinding();
    QZSidBinding(const QZSidBinding &) = delete;
    QZSidBinding &operator=(const QZSidBinding &) = delete;

    QZSidVariable *variable() const { return m_variable.data(); }
    template<typename T>
    T *variableAs() const
    {
        return qobject_cast<T *>(m_variable.data());
    }
    bool isBound() const { return !m_variable.isNull(); }

    // Binds another variable (see the class comment). connectSignals runs only for
    // a non-null variable. Returns false when the pointer is the current one.
    template<typename Connect>
    bool rebind(QZSidVariable *variable, Connect connectSignals,
                ReleaseOrder order = ReleaseOrder::DisconnectFirst)
    {
        if (variable == m_variable.data())
            return false;
        release(order);
        m_variable = variable;
        noteBoundWhileCreating();
        if (variable) {
            connectSignals(variable);
            activate();
        }
        return true;
    }
    bool rebind(QZSidVariable *variable, ReleaseOrder order = ReleaseOrder::DisconnectFirst)
    {
        return rebind(variable, [](QZSidVariable *) {}, order);
    }
    // Remembers a connection to the bound variable, removed by the next rebind.
    void track(const QMetaObject::Connection &connection);

    // Remembers a connection from the item's own signals to the widget, removed
    // when the binding is destroyed.
    void trackItem(const QMetaObject::Connection &connection);

    // setActive(visible) on the bound variable, once the item is complete.
    void activate();

    bool hasError() const;
    QString errorMessage() const;
    // The message of a variable's error; "Unknown variable NAME" for a name its
    // device's interface definition lacks.
    static QString errorMessageOf(const QZSidVariable *variable);
    // Several messages of one widget as its errorMessage shows them: the
    // non-empty ones in order, each ending at ";" and a line break.
    static QString joinMessages(const QStringList &messages);
    bool securityLock() const;
    bool writeSecurityLock() const;
    bool writeInProgress() const;
    // True while the bound variable holds a value read from the control (not
    // before the first answer, nor after a lost connection or a read lock
    // blanked it).
    bool valueReceived() const;
    // Effective read-only state combined with the widget's own flag.
    bool effectiveReadOnly(bool ownReadOnly) const;
    // Effective read-only state or no variable bound.
    bool inputBlocked(bool ownReadOnly) const;
    // True when a value may be written now.
    bool canWrite(bool ownReadOnly, bool requireNoWriteInProgress = false) const;
    // Clears the write errors 7, 9 and 10 of the bound variable, in that order.
    void clearWriteErrors();
    // The item's active focus changed: a loss clears the write errors.
    void itemFocusChanged(bool focus);

    // The unit rule of the gauges and the progress bar: a set string (even an
    // empty one) wins; a null one reads the variable's unit (null without one).
    static QString units(const QString &setUnits, const QZSidVariable *variable);
    // Stores units into setUnits; false when they are the same (a null string
    // and an empty one differ: the empty one hides the variable's unit).
    static bool storeUnits(QString &setUnits, const QString &units);

    // Stores value into flag and runs notify() when it changed.
    template<typename Notify>
    static bool updateFlag(bool &flag, bool value, Notify notify)
    {
        if (flag == value)
            return false;
        flag = value;
        notify();
        return true;
    }

    // The error flag and errorMessage share one notify signal, and the message
    // may change while the flag stays (a read error replaced by another, an
    // unknown name bound where no variable was): stores error into flag, then
    // reads message() and runs notify() when the flag changed or the message
    // differs from the one last notified (kept in notifiedMessage).
    template<typename Message, typename Notify>
    static bool updateError(bool &flag, QString &notifiedMessage, bool error, Message message, Notify notify)
    {
        const bool flagChanged = flag != error;
        flag = error;
        QString now = message();
        if (!flagChanged && now == notifiedMessage)
            return false;
        notifiedMessage = std::move(now);
        notify();
        return true;
    }

private:
    void release(ReleaseOrder order);
    void disconnectTracked();
    void noteBoundWhileCreating();
    // Emits the notify signals of the item's state properties (each signal
    // once), for the readers that missed them while QML created the item.
    void announceState();

    QQuickItem *m_item;
    QPointer<QZSidVariable> m_variable;
    QList<QMetaObject::Connection> m_connections;
    QList<QMetaObject::Connection> m_itemConnections;
    bool m_announceWhenComplete = false;
};

#endif // QZSIDBINDING_H
