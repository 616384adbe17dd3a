#ifndef QZSIDPARSERCACHED_H
#define QZSIDPARSERCACHED_H

#include "qtzarvelsid_export.h"
#include "qzsidparser.h"

#include <QHash>
#include <QList>

// The reader strategy that reads the whole definition once, in parse(), into
// one list of records per item kind, and then answers every lookup and name
// list from memory without touching its device again.
//
// parse() processes pending events after each token of its top-level walk, so
// a long definition does not freeze the application. A lookup that arrives
// from such an event sees the records read so far; a miss then returns a
// name-only record that is not kept, so it cannot shadow the real item when
// the parse reaches it.
class QTZARVELSID_TESTS_EXPORT QZSidParserCached : public QZSidParser
{
public:
    explicit QZSidParserCached(QIODevice *device);
    ~QZSidParserCached() override;

    bool parse() override;
    // Names in list order (document order, then the name-only records that
    // lookups added); data items only when their access value equals the one
    // of the access text. Enumerations are listed without "_Enum".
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

    // True while parse() runs.
    bool isParsing() const { return m_parsing; }

    // Whether parse() lets the application handle its pending events between
    // tokens (on by default).
    void setProcessEvents(bool process) { m_processEvents = process; }

private:
    // Records of one kind in list order, with the first record of each name
    // for constant-time lookups. The index is brought up to date by the
    // lookups, so the parse does not build it for kinds nobody asks for, and
    // builds it in one go, sized, for those they do.
    template<typename Ptr>
    struct RecordList
    {
        QList<Ptr> records;
        QHash<QString, Ptr> firstByName;
        qsizetype indexed = 0;

        void append(const Ptr &record) { records.append(record); }
        void index()
        {
            if (indexed == records.size())
                return;
            firstByName.reserve(records.size());
            for (; indexed < records.size(); ++indexed) {
                // One hash lookup: records are never null, so a null entry is new.
                Ptr &first = firstByName[records.at(indexed)->m_name];
                if (!first)
                    first = records.at(indexed);
            }
        }
        void clear()
        {
            records.clear();
            firstByName.clear();
            indexed = 0;
        }
    };

    template<typename Ptr, typename Record>
    Ptr lookup(RecordList<Ptr> &list, const QString &name);
    void clearAll();

    RecordList<VariableData> m_integers;
    RecordList<VariableData> m_uintegers;
    RecordList<VariableData> m_bools;
    RecordList<VariableData> m_floats;
    RecordList<VariableData> m_strings;
    RecordList<VariableData> m_zgTimes;
    RecordList<VariableData> m_bitVectors;
    RecordList<FunctionTypeData> m_functions;
    RecordList<FunctionTypeData> m_momentaryFunctions;
    RecordList<EventData> m_events;
    RecordList<EnumerationData> m_enumerations;
    bool m_parsing = false;
    bool m_processEvents = true;
};

#endif // QZSIDPARSERCACHED_H
