/*
 * Gives read access to a shared enumeration record. The constructors end in the one that takes a
 * record, and the private object makes sure there is a record, so the getters read it without a
 * null check. Elements are reached by position, not by value.
 */
#include "qzsidenumeration.h"
#include "qzsidenumeration_p.h"

// The fresh record has no elements and is marked not valid.
QZSidEnumeration::QZSidEnumeration(QObject *parent)
    : QZSidEnumeration(QExplicitlySharedDataPointer<QZSidEnumerationConstData>(new QZSidEnumerationConstData()),
                       parent)
{
}

QZSidEnumeration::QZSidEnumeration(const QString &name, QObject *parent)
    : QZSidEnumeration(QExplicitlySharedDataPointer<QZSidEnumerationConstData>(new QZSidEnumerationConstData(name)),
                       parent)
{
}

QZSidEnumeration::QZSidEnumeration(const QExplicitlySharedDataPointer<QZSidEnumerationConstData> &data,
                                   QObject *parent)
    : QObject(parent)
    , d_ptr(std::make_unique<QZSidEnumerationPrivate>(data))
{
}

QZSidEnumerationPrivate::QZSidEnumerationPrivate(const QExplicitlySharedDataPointer<QZSidEnumerationConstData> &record)
    : data(record ? record : QExplicitlySharedDataPointer<QZSidEnumerationConstData>(new QZSidEnumerationConstData()))
{
}

// Defined here because the unique_ptr can delete the private object only where its type is
// complete; the public header just forward-declares it.
QZSidEnumeration::~QZSidEnumeration() = default;

QString QZSidEnumeration::getName() const { return d_func()->data->m_name; }
QString QZSidEnumeration::getElseName() const { return d_func()->data->m_elseName; }
bool QZSidEnumeration::getValid() const { return d_func()->data->m_valid; }
int QZSidEnumeration::getEnumerationSize() const { return int(d_func()->data->m_elements.size()); }

QString QZSidEnumeration::getElementName(int position) const
{
    const auto &elements = d_func()->data->m_elements;
    if (position < 0 || position >= elements.size())
        return QString();
    return elements.at(position)->m_name;
}

int QZSidEnumeration::getElementValue(int position) const
{
    // The 0 for a bad position looks the same as an element whose value is 0, so callers should
    // bound the position with getEnumerationSize().
    const auto &elements = d_func()->data->m_elements;
    if (position < 0 || position >= elements.size())
        return 0;
    return elements.at(position)->m_value;
}

QString QZSidEnumeration::toString() const
{
    return QStringLiteral("QZSidEnumeration (name: %1").arg(d_func()->data->m_name);
}
