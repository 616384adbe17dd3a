/*
 * Builds enumeration records, deletes their elements and creates objects that share them.
 */
#include "qzsidenumerationconstdata.h"

#include "qzsidenumeration.h"

QZSidEnumerationConstData::QZSidEnumerationConstData() = default;

QZSidEnumerationConstData::QZSidEnumerationConstData(const QString &name)
    : m_name(name)
{
}

QZSidEnumerationConstData::QZSidEnumerationConstData(const QString &name, const QString &elseName,
                                                     const QList<QZSidEnumerationElementConstData *> &elements,
                                                     bool valid)
    : m_name(name)
    , m_elseName(elseName)
    , m_valid(valid)
    , m_elements(elements)
{
}

QZSidEnumerationConstData::~QZSidEnumerationConstData()
{
    // An element pointer must therefore appear in one record only, and only once.
    qDeleteAll(m_elements);
}

int QZSidEnumerationConstData::byteSize() const
{
    // Each element adds its own 12 plus 4, so three elements give 24 + 48 = 72.
    int size = 24;
    for (const QZSidEnumerationElementConstData *element : m_elements)
        size += element->byteSize() + 4;
    return size;
}

QZSidEnumeration *QZSidEnumerationConstData::createObject() const
{
    // The cast is needed because the shared pointer takes a non-const record to count references.
    return new QZSidEnumeration(
        QExplicitlySharedDataPointer<QZSidEnumerationConstData>(const_cast<QZSidEnumerationConstData *>(this)),
        nullptr);
}
