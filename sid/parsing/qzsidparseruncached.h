#ifndef QZSIDPARSERUNCACHED_H
#define QZSIDPARSERUNCACHED_H

#include "qtzarvelsid_export.h"
#include "qzsidparser.h"

#include <QHash>

// The reader strategy that reads nothing when the document opens. A lookup of
// a name not seen before searches the XML from the beginning, reads that one
// item and keeps its record (or a name-only record when it is not there); each
// name list walks the whole XML again.
//
// The device is read on every lookup miss and name list for the reader's
// whole life, so it must stay open, readable from position 0 and own its bytes.
//
// Records are kept per kind and name, so a name asked for as two kinds gives
// each caller a record of the kind it asked for.
class QTZARVELSID_TESTS_EXPORT QZSidParserUncached : public QZSidParser
{
public:
    explicit QZSidParserUncached(QIODevice *device);
    ~QZSidParserUncached() override;

    // False when the device is not open; reads nothing.
    bool parse() override;
    // A fresh walk over the whole XML, sorted ascending.
    using QZSidParser::getNames;
    QStringList getNames(ItemKind kind, const QString &access) override;

    VariableData getInteger(const QString &name) override;
    VariableData getUInteger(const QString &name) override;
    VariableData getBool(const QString &name) override;
    VariableData getFloat(const QString &name) override;
    VariableData getString(const QString &name) override;
    VariableData getZgTime(const QString &name) override;
    VariableData getBitVector(const QString &name) override;
    EnumerationData getEnumeration(const QString &name) override;
    EventData getEvent(const QString &name) override;
    FunctionTypeData getFunction(const QString &name) override;
    FunctionTypeData getMomentaryFunction(const QString &name) override;

private:
    enum Kind {
        IntegerKind,
        UIntegerKind,
        BoolKind,
        FloatKind,
        StringKind,
        ZgTimeKind,
        BitVectorKind,
        KindCount
    };

    bool deviceOpen() const;
    template<typename Ptr, typename Record, typename Read>
    Ptr lookup(QHash<QString, Ptr> &records, const QString &name, Read &&read);

    QHash<QString, VariableData> m_variables[KindCount];
    QHash<QString, FunctionTypeData> m_functions;
    QHash<QString, FunctionTypeData> m_momentaryFunctions;
    QHash<QString, EnumerationData> m_enumerations;
    QHash<QString, EventData> m_events;
};

#endif // QZSIDPARSERUNCACHED_H
