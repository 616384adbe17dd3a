#ifndef QZSIDPARSER_H
#define QZSIDPARSER_H

#include "qtzarvelsid_export.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

class QIODevice;
class QZSidVariableConstData;
class QZSidEnumerationConstData;
class QZSidEventConstData;
class QZSidFunctionTypeConstData;

// The reader of one interface-definition document over the document's input
// device. A document creates one concrete reader (cached or uncached) each
// time it opens, calls parse() and readAppId(), and then answers its lookups
// and name lists through the virtual operations below.
//
// The base holds the token reader and the search functions that position it
// on an item given by its dotted name (the Name attributes of the enclosing
// Namespace elements, outermost first, each followed by ".", then the item's
// own Name).
class QTZARVELSID_TESTS_EXPORT QZSidParser : public QObject
{
    Q_OBJECT

public:
    using VariableData = QExplicitlySharedDataPointer<QZSidVariableConstData>;
    using EnumerationData = QExplicitlySharedDataPointer<QZSidEnumerationConstData>;
    using EventData = QExplicitlySharedDataPointer<QZSidEventConstData>;
    using FunctionTypeData = QExplicitlySharedDataPointer<QZSidFunctionTypeConstData>;

    // The device is not owned and not opened here; it must stay valid while
    // the reader reads from it.
    explicit QZSidParser(QIODevice *device);
    ~QZSidParser() override;

    // Called once by the document after it opened the device; false makes
    // the document's open fail.
    virtual bool parse() = 0;
    // The kinds of items a definition lists.
    enum class ItemKind : quint8 {
        Integer,
        UInteger,
        Boolean,
        Float,
        String,
        ZGTime,
        BitVector,
        Function,
        MomentaryFunction,
        EventStatus,
        Enumeration,
        Unknown
    };
    // The kind named "Integer", "UInteger", "Boolean", "Float", "String",
    // "ZGTime", "BitVector", "Function", "MomentaryFunction", "EventStatus"
    // or "Enumeration"; Unknown for any other text.
    static ItemKind itemKind(QStringView name);

    // Dotted names of the items of a kind (none for Unknown); for the
    // data-item kinds only those whose access text matches.
    virtual QStringList getNames(ItemKind kind, const QString &access) = 0;
    QStringList getNames(const QString &kind, const QString &access)
    {
        return getNames(itemKind(kind), access);
    }

    // Lookups never return a null record: a name the definition lacks gives a
    // name-only record (not valid) of the asked kind.
    virtual VariableData getInteger(const QString &name) = 0;
    virtual VariableData getUInteger(const QString &name) = 0;
    virtual VariableData getBool(const QString &name) = 0;
    virtual VariableData getFloat(const QString &name) = 0;
    virtual VariableData getString(const QString &name) = 0;
    virtual VariableData getZgTime(const QString &name) = 0;
    virtual VariableData getBitVector(const QString &name) = 0;
    virtual EnumerationData getEnumeration(const QString &name) = 0;
    virtual EventData getEvent(const QString &name) = 0;
    virtual FunctionTypeData getFunction(const QString &name) = 0;
    virtual FunctionTypeData getMomentaryFunction(const QString &name) = 0;

    // The root element's Identifier attribute, or a null string.
    QString readAppId();

    QIODevice *getDevice() const { return m_device; }

protected:
    // Positions the token reader on the start tag of the first element, in
    // document order, whose dotted name equals path.
    bool findItem(const QString &path);
    // The same search inside the element the reader stands on.
    bool findChildNodes(const QString &path);
    // Dotted name of the element the reader stands on, below the given
    // namespace names.
    QString prepareName(const QList<QString> *stack) const;
    // Steps to the next start element; false on an end element, at the end
    // of the data or on an error.
    bool goToNext();
    // Restarts the token reader at the first byte of the device.
    void rewind();

    // The two corruption messages shared by every reading operation.
    void reportInvalidToken() const;
    void reportReaderError() const;

    QXmlStreamReader m_reader;
    QIODevice *m_device = nullptr;

private:
    friend class QZSidItemReader;
    friend class QZSidEventStatusReader;

    bool matchStep(QString *rest) const;
    bool searchContent(const QString &path, bool *found);
};

#endif // QZSIDPARSER_H
