/*
 * Stores the name and value of one enumeration entry; a setter signals only a real change, which
 * spares a listening model needless resets.
 */
#include "qzdeclarativeenumerationelement.h"

QZDeclarativeEnumerationElement::QZDeclarativeEnumerationElement(QObject *parent)
    : QObject(parent)
{
}

QZDeclarativeEnumerationElement::~QZDeclarativeEnumerationElement() = default;

void QZDeclarativeEnumerationElement::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void QZDeclarativeEnumerationElement::setValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}
