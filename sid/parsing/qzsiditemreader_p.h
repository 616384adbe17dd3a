#ifndef QZSIDITEMREADER_P_H
#define QZSIDITEMREADER_P_H

#include "qzsidvariable.h"

#include <QExplicitlySharedDataPointer>
#include <QString>

#include <vector>

class QXmlStreamReader;
class QZSidParser;
class QZSidIntegerConstData;
class QZSidUIntegerConstData;
class QZSidBoolConstData;
class QZSidFloatConstData;
class QZSidStringConstData;
class QZSidZgTimeConstData;
class QZSidBitVectorConstData;
class QZSidEnumerationConstData;
class QZSidFunctionConstData;
class QZSidMomentaryFunctionConstData;
class QZSidVariableConstData;
namespace QZSidElement {
class ElementText;
}

// The readers of single items of the interface definition, shared by the two
// parser strategies (event lists: QZSidEventStatusReader). Each reads one item from the parser's token reader and
// returns a new record; it never returns a null record and never reports an
// error: an item it cannot read gives a name-only record (not valid).
//
// The two strategies enter the readers differently:
// - Cached: the whole-document parse calls a reader with the token reader on
//   the item's kind element (data items) or on the item element; the access
//   type is the one the parse read. Children of a data item before its kind
//   element are never seen.
// - Uncached: a lookup calls a reader with the dotted name; the reader
//   searches the item from the start of the document and reads the whole item,
//   taking the access type from the item element.
// Where the two differ in what they read (function invoke values, invoke data
// items, enumeration failures) the strategy decides, as noted at each reader.
class QZSidItemReader
{
public:
    enum Strategy { Cached, Uncached };

    QZSidItemReader(QZSidParser *parser, Strategy strategy);

    // Numeric data items. search: find the item by name first (uncached
    // lookups); otherwise the token reader already stands on the item.
    QExplicitlySharedDataPointer<QZSidIntegerConstData> readInteger(const QString &name, bool search,
                                                                    QZSidVariable::AccessType access);
    QExplicitlySharedDataPointer<QZSidUIntegerConstData> readUInteger(const QString &name, bool search,
                                                                      QZSidVariable::AccessType access);
    QExplicitlySharedDataPointer<QZSidBoolConstData> readBoolean(const QString &name, bool search,
                                                                 QZSidVariable::AccessType access);
    QExplicitlySharedDataPointer<QZSidFloatConstData> readFloat(const QString &name, bool search,
                                                                QZSidVariable::AccessType access);

    // String, time and bit-vector data items; the uncached strategy searches.
    QExplicitlySharedDataPointer<QZSidStringConstData> readString(const QString &name,
                                                                  QZSidVariable::AccessType access);
    QExplicitlySharedDataPointer<QZSidZgTimeConstData> readZgTime(const QString &name,
                                                                  QZSidVariable::AccessType access);
    QExplicitlySharedDataPointer<QZSidBitVectorConstData> readBitVector(const QString &name,
                                                                        QZSidVariable::AccessType access);

    // Items that are not data items; the uncached strategy searches.
    QExplicitlySharedDataPointer<QZSidEnumerationConstData> readEnumeration(const QString &name);
    QExplicitlySharedDataPointer<QZSidFunctionConstData> readFunction(const QString &name);
    QExplicitlySharedDataPointer<QZSidMomentaryFunctionConstData> readMomentaryFunction(const QString &name);

private:
    struct Common;
    struct Numeric;
    enum class NumericKind { Integer, UInteger, Boolean, Float };

    // What a kind handler of walkDataItem did with the element it was given:
    // nothing or handled (step on), moved the token reader itself (look at the
    // current token again), or met broken data.
    enum KindResult { KindStep, KindRepeat, KindFail };

    bool step();
    QString unitText(const QZSidElement::ElementText &text);
    template<typename KindHandler>
    bool walkDataItem(Common *common, bool invokeDataItemEnds, KindHandler &&kind);
    bool readNumeric(NumericKind kind, const QString &name, bool search, Numeric *out);
    bool readInvokeDataItemCached(const QString &itemName, QZSidVariable::AccessType access,
                                  QExplicitlySharedDataPointer<QZSidVariableConstData> *record);

    QZSidParser *m_parser;
    QXmlStreamReader &m_reader;
    Strategy m_strategy;
    static constexpr size_t MaxSharedUnits = 16;
    std::vector<QString> m_units;
};

#endif // QZSIDITEMREADER_P_H
