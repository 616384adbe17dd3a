/*
 * Exposes two member lists to QML as list properties that write straight into them, so
 * deviceList() and indicatorList() return what QML declared.
 */
#include "qzdeclarativeapplication.h"

#include "qzdeclarativeindicator.h"

#include <qzdevice.h>

namespace {

// The property carries a pointer to the list itself, so the list must live as long as its owner.
// value() yields null for an index outside the list instead of asserting.
template<typename T>
QQmlListProperty<T> plainList(QObject *owner, QList<T *> *list)
{
    return QQmlListProperty<T>(
        owner, list, [](QQmlListProperty<T> *p, T *item) { static_cast<QList<T *> *>(p->data)->append(item); },
        [](QQmlListProperty<T> *p) { return static_cast<QList<T *> *>(p->data)->size(); },
        [](QQmlListProperty<T> *p, qsizetype index) { return static_cast<QList<T *> *>(p->data)->value(index); },
        [](QQmlListProperty<T> *p) { static_cast<QList<T *> *>(p->data)->clear(); });
}

} // namespace

QZDeclarativeApplication::QZDeclarativeApplication(QQuickItem *parent)
    : QQuickItem(parent)
{
    setObjectName(QStringLiteral("QZDeclarativeApplication"));
}

QQmlListProperty<QZDevice> QZDeclarativeApplication::devices()
{
    return plainList(this, &m_devices);
}

QQmlListProperty<QZDeclarativeIndicator> QZDeclarativeApplication::indicators()
{
    return plainList(this, &m_indicators);
}

void QZDeclarativeApplication::loadCompleted()
{
}
