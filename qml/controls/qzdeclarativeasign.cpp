#include "qzdeclarativeasign.h"

QZDeclarativeASign::QZDeclarativeASign(QQuickItem *parent)
    : QQuickItem(parent)
{
    setZ(1000);
    connect(this, &QQuickItem::parentChanged, this, &QZDeclarativeASign::onParentChanged);
}

QZDeclarativeASign::~QZDeclarativeASign() = default;

void QZDeclarativeASign::onParentChanged()
{
    if (m_watched) {
        disconnect(m_watched.data(), &QObject::destroyed, this, &QObject::deleteLater);
        m_watched = nullptr;
    }
}
