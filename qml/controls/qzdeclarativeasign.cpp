#include "qzdeclarativeasign.h"

QZDeclarativeASign::QZDeclarativeASign(QQuickItem *parent)
    : QQuickItem(parent)
{
    setZ(1000);
    connect(this, &QQuickItem::parentChanged, this, &QZDeclarativeASign::onParentChanged);
}

QZDeclarativeASign::~QZDeclarativeASign()
{
    // The item base may still report its own changes while it is destroyed.
    disconnect(this, nullptr, this, nullptr);
}

void QZDeclarativeASign::onParentChanged()
{
    if (m_watched) {
        disconnect(m_watched.data(), &QObject::destroyed, this, &QObject::deleteLater);
        m_watched = nullptr;
    }
}
