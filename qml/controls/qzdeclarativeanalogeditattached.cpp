/*
 * Shows a speed button while its editor is being edited and passes the clicks to the editor. Focus
 * changes of the editor drive editedChange(), which shows and connects the button or hides and
 * disconnects it. m_connection records whether the click is wired, so there is at most one
 * connection.
 */
#include "qzdeclarativeanalogeditattached.h"

#include "qzdeclarativeabutton.h"
#include "qzdeclarativenumbereditbase.h"

#include <QQmlProperty>
#include <QQuickItem>

QZDeclarativeAnalogEditAttached::QZDeclarativeAnalogEditAttached(QObject *editor)
    : QObject(editor)
{
    if (auto *item = qobject_cast<QQuickItem *>(editor))
        connect(item, &QQuickItem::activeFocusChanged, this, &QZDeclarativeAnalogEditAttached::editedChange);
}

QZDeclarativeAnalogEditAttached::~QZDeclarativeAnalogEditAttached()
{
    // The connection runs from the button to the editor, so it would not end with this object by
    // itself.
    unwire();
}

QZDeclarativeAButton *QZDeclarativeAnalogEditAttached::getToggleSpeedAdjustment() const
{
    return m_button.data();
}

void QZDeclarativeAnalogEditAttached::setToggleSpeedAdjustment(QZDeclarativeAButton *button)
{
    if (button == m_button.data())
        return;
    unwire();
    // m_button is null if the old button has been destroyed meanwhile.
    if (m_button)
        m_button->setVisible(false);
    m_button = button;
    if (m_button)
        m_button->setVisible(false);
    Q_EMIT toggleSpeedAdjustmentChanged();
}

void QZDeclarativeAnalogEditAttached::unwire()
{
    if (m_connection)
        disconnect(m_connection);
    m_connection = {};
}

void QZDeclarativeAnalogEditAttached::editedChange()
{
    if (!m_button)
        return;
    QObject *editor = parent();
    const QQmlProperty focus(editor, QStringLiteral("activeFocus"));
    if (!focus.isValid())
        return;
    // An editor without a readOnly property reads as false here and counts as editable.
    const bool show = focus.read().toBool() && !QQmlProperty::read(editor, QStringLiteral("readOnly")).toBool();
    if (show) {
        m_button->setVisible(true);
        // A second connection would toggle the speed twice per click.
        if (!m_connection) {
            auto *number = qobject_cast<QZDeclarativeNumberEditBase *>(editor);
            if (number)
                m_connection = connect(m_button.data(), &QZDeclarativeAButton::clicked, number,
                                       &QZDeclarativeNumberEditBase::toggleSpeedAdjustment);
        }
    } else {
        m_button->setVisible(false);
        unwire();
    }
}

QZDeclarativeAnalogEditAttached *QZDeclarativeAnalogEditButtons::qmlAttachedProperties(QObject *editor)
{
    return new QZDeclarativeAnalogEditAttached(editor);
}
