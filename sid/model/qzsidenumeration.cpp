#include "qzsidenumeration.h"

#include "qzsidenumerationconstdata.h"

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
    , m_data(data ? data : QExplicitlySharedDataPointer<QZSidEnumerationConstData>(new QZSidEnumerationConstData()))
{
}

QZSidEnumeration::~QZSidEnumeration() = default;

QString QZSidEnumeration::getName() const { return m_data->m_name; }
QString QZSidEnumeration::getElseName() const { return m_data->m_elseName; }
bool QZSidEnumeration::getValid() const { return m_data->m_valid; }
int QZSidEnumeration::getEnumerationSize() const { return int(m_data->m_elements.size()); }

QString QZSidEnumeration::getElementName(int position) const
{
    if (position < 0 || position >= m_data->m_elements.size())
        return QString();
    return m_data->m_elements.at(position)->m_name;
}

int QZSidEnumeration::getElementValue(int position) const
{
    if (position < 0 || position >= m_data->m_elements.size())
        return 0;
    return m_data->m_elements.at(position)->m_value;
}

QString QZSidEnumeration::toString() const
{
    return QStringLiteral("QZSidEnumeration (name: %1").arg(m_data->m_name);
}
