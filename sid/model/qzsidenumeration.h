/*
 * Declares a QObject view of an enumeration record whose properties are all CONSTANT. Code without
 * friend access can create only empty or merely named enumerations; filled ones come through the
 * protected constructor.
 */
#ifndef QZSIDENUMERATION_H
#define QZSIDENUMERATION_H

#include "qtzarvelsid_export.h"

#include <QExplicitlySharedDataPointer>
#include <QObject>
#include <QString>

#include <memory>

class QZSidEnumerationConstData;
class QZSidEnumerationPrivate;

// A named list of integer values with texts, as the interface definition gives
// it; walked by position.
class QTZARVELSID_EXPORT QZSidEnumeration : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ getName CONSTANT)
    Q_PROPERTY(QString elseName READ getElseName CONSTANT)
    Q_PROPERTY(bool valid READ getValid CONSTANT)

public:
    explicit QZSidEnumeration(QObject *parent = nullptr);
    QZSidEnumeration(const QString &name, QObject *parent = nullptr);
    ~QZSidEnumeration() override;

    QString getName() const;
    QString getElseName() const;
    bool getValid() const;
    int getEnumerationSize() const;
    // Null string outside 0 .. size - 1.
    QString getElementName(int position) const;
    // 0 outside 0 .. size - 1.
    int getElementValue(int position) const;

    virtual QString toString() const;

protected:
    // Reached by the record's createObject() through friendship. The object shares the record and
    // does not copy its elements.
    QZSidEnumeration(const QExplicitlySharedDataPointer<QZSidEnumerationConstData> &data, QObject *parent);

private:
    // The pointer itself is const, so the private object stays the same for the whole life of the
    // enumeration.
    const std::unique_ptr<QZSidEnumerationPrivate> d_ptr;
    Q_DECLARE_PRIVATE(QZSidEnumeration)
    friend class QZSidEnumerationConstData;
    friend class QZSidDocument;
};

#endif // QZSIDENUMERATION_H
