#ifndef QZSIDEVENTSTATUSREADER_P_H
#define QZSIDEVENTSTATUSREADER_P_H

#include "qzsiditemreader_p.h"

#include <QExplicitlySharedDataPointer>
#include <QString>

class QXmlStreamReader;
class QZSidEventConstData;
class QZSidParser;

// The reader of one event-status item (its event list, attributes, commands
// and errors), entered as the item readers are: on the item element by the
// cached parse, by dotted name (searching from the start) by the uncached
// one. Never returns a null record; an item it cannot read gives a name-only
// record.
class QZSidEventStatusReader
{
public:
    QZSidEventStatusReader(QZSidParser *parser, QZSidItemReader::Strategy strategy);

    QExplicitlySharedDataPointer<QZSidEventConstData> read(const QString &name);

private:
    bool step();
    bool stepToDescription(QString *description);

    QZSidParser *m_parser;
    QXmlStreamReader &m_reader;
    QZSidItemReader::Strategy m_strategy;
};

#endif // QZSIDEVENTSTATUSREADER_P_H
