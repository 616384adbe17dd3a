/*
 * Ties an event screen to one event list model and passes the model's state on to QML. The model
 * comes through the property, from a child added later or from the children present at completion;
 * the child paths use takeModel(), which also hands the model the screen's visibility. The
 * request, the enabled state and the model's own state meet in updateReadOnly(), which signals
 * only a real change.
 */
#include "qzdeclarativeaaeventmanager.h"

#include "qzdeclarativeeventlistmodel.h"

#include <QChildEvent>
#include <QTimer>

QZDeclarativeAAEventManager::QZDeclarativeAAEventManager(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope, true);
    connect(this, &QQuickItem::visibleChanged, this, &QZDeclarativeAAEventManager::updateActive);
    connect(this, &QQuickItem::enabledChanged, this, &QZDeclarativeAAEventManager::updateReadOnly);
}

QZDeclarativeEventListModel *QZDeclarativeAAEventManager::getModel() const
{
    return m_model.data();
}

void QZDeclarativeAAEventManager::setModel(QZDeclarativeEventListModel *model)
{
    if (model == m_model.data())
        return;
    // Drops all connections from the old model to this screen, the destroyed handler included.
    if (m_model)
        disconnect(m_model.data(), nullptr, this, nullptr);
    m_model = model;
    if (model) {
        connect(model, &QZDeclarativeEventListModel::securityLockChanged, this,
                &QZDeclarativeAAEventManager::securityLockChanged);
        connect(model, &QZDeclarativeEventListModel::readOnlyChanged, this,
                &QZDeclarativeAAEventManager::updateReadOnly);
        connect(model, &QZDeclarativeEventListModel::errorChanged, this, &QZDeclarativeAAEventManager::errorChanged);
        // A model that goes leaves the screen without one.
        connect(model, &QObject::destroyed, this, [this] {
            // The QPointer already reads null when destroyed() is emitted, so the getters give
            // their values for no model: no lock, an error and an empty message.
            Q_EMIT modelChanged();
            Q_EMIT securityLockChanged();
            Q_EMIT errorChanged();
            updateReadOnly();
        });
    }
    Q_EMIT modelChanged();
    Q_EMIT securityLockChanged();
    Q_EMIT errorChanged();
    updateReadOnly();
}

bool QZDeclarativeAAEventManager::getSecurityLock() const
{
    return m_model ? m_model->getSecurityLock() : false;
}

bool QZDeclarativeAAEventManager::getError() const
{
    return m_model ? m_model->getError() : true;
}

QString QZDeclarativeAAEventManager::getErrorMessage() const
{
    return m_model ? m_model->getErrorMessage() : QString();
}

void QZDeclarativeAAEventManager::setReadOnly(bool readOnly)
{
    // Compared with the request, not the effective state: a screen held read-only by its model
    // must still remember a new request.
    if (readOnly == m_readOnlyRequested)
        return;
    m_readOnlyRequested = readOnly;
    updateReadOnly();
}

void QZDeclarativeAAEventManager::updateReadOnly()
{
    // One reason is enough: with a request of false on an enabled screen, a read-only model still
    // gives true.
    const bool readOnly = m_readOnlyRequested || !isEnabled() || (m_model && m_model->getReadOnly());
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    Q_EMIT readOnlyChanged(m_readOnly);
}

void QZDeclarativeAAEventManager::setEdited(bool edited)
{
    if (edited == m_edited)
        return;
    m_edited = edited;
    Q_EMIT editedChanged(m_edited);
}

void QZDeclarativeAAEventManager::setCurrentIndex(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

void QZDeclarativeAAEventManager::updateActive()
{
    if (m_model)
        m_model->setActive(isVisible());
}

QZDeclarativeEventListModel *QZDeclarativeAAEventManager::lastModelChild() const
{
    QZDeclarativeEventListModel *result = nullptr;
    for (QObject *child : children()) {
        if (auto *model = qobject_cast<QZDeclarativeEventListModel *>(child))
            result = model;
    }
    return result;
}

void QZDeclarativeAAEventManager::takeModel(QZDeclarativeEventListModel *model)
{
    setModel(model);
    updateActive();
}

void QZDeclarativeAAEventManager::childEvent(QChildEvent *event)
{
    QQuickItem::childEvent(event);
    // On removal, a model under destruction has already emptied m_model, hence the null test
    // beside the comparison. The last remaining model child then takes over, or none.
    if (event->added()) {
        // Objects made by QML get their parent without this event; the
        // completion takes those.
        if (auto *model = qobject_cast<QZDeclarativeEventListModel *>(event->child())) {
            takeModel(model);
        } else {
            // A child made with this item as its parent is announced from its
            // base constructor, before it is a model: look again once it is.
            QTimer::singleShot(0, this, [this, child = QPointer<QObject>(event->child())] {
                // The child may be deleted or given another parent before the timer fires. With
                // the screen as context, the call is dropped if the screen itself goes.
                if (child && child->parent() == this) {
                    if (auto *lateModel = qobject_cast<QZDeclarativeEventListModel *>(child.data()))
                        takeModel(lateModel);
                }
            });
        }
    } else if (event->removed()) {
        // The child may be half destroyed: compare, do not cast.
        if (event->child() == static_cast<QObject *>(m_model.data()) || !m_model)
            takeModel(lastModelChild());
    }
}

void QZDeclarativeAAEventManager::componentComplete()
{
    // A model child replaces a model set through the property; without such a child the set one
    // stays.
    if (QZDeclarativeEventListModel *model = lastModelChild())
        takeModel(model);
    QQuickItem::componentComplete();
}
