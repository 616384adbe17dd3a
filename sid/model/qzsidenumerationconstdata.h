#ifndef QZSIDENUMERATIONCONSTDATA_H
#define QZSIDENUMERATIONCONSTDATA_H

#include "qtzarvelsid_export.h"
#include "qzsidenumerationelementconstdata.h"

#include <QList>
#include <QSharedData>
#include <QString>

class QZSidEnumeration;

/*
 * The immutable record of an enumeration: name, else name and its elements in
 * definition order. Shared through QExplicitlySharedDataPointer by every
 * QZSidEnumeration made from it. Public fields, never changed after
 * construction; the record owns its element records (a list passed to the full
 * constructor hands them over) and deletes them with itself.
 */
class QTZARVELSID_EXPORT QZSidEnumerationConstData : public QSharedData
{
public:
    QZSidEnumerationConstData();
    explicit QZSidEnumerationConstData(const QString &name);
    QZSidEnumerationConstData(const QString &name, const QString &elseName,
                              const QList<QZSidEnumerationElementConstData *> &elements, bool valid);
    QZSidEnumerationConstData(const QZSidEnumerationConstData &) = delete;
    QZSidEnumerationConstData &operator=(const QZSidEnumerationConstData &) = delete;
    virtual ~QZSidEnumerationConstData();

    virtual int byteSize() const;
    // A new enumeration object without parent sharing this record.
    QZSidEnumeration *createObject() const;

    QString m_name;
    QString m_elseName;
    bool m_valid = false;
    QList<QZSidEnumerationElementConstData *> m_elements;
};

#endif // QZSIDENUMERATIONCONSTDATA_H
