/*
 * Reads single items of an interface definition from the parser's XML stream and builds one
 * const-data record for each. Data items of all kinds go through walkDataItem(), which handles the
 * elements they share and hands the others to a lambda of the calling reader, while enumerations
 * and functions run loops of their own. The uncached strategy first searches for the item by name;
 * the cached one starts on the element where the stream already stands. A successful read leaves
 * the stream on the end tag that closed the item, and a read cut short drops what was collected
 * and gives a default record instead.
 */
#include "qzsiditemreader_p.h"

#include "qzsidbitvectorconstdata.h"
#include "qzsidboolconstdata.h"
#include "qzsidelement_p.h"
#include "qzsidreading_p.h"
#include "qzsidenumerationconstdata.h"
#include "qzsideventconstdata.h"
#include "qzsidfloatconstdata.h"
#include "qzsidfunctionconstdata.h"
#include "qzsidintegerconstdata.h"
#include "qzsidlogging_p.h"
#include "qzsidmomentaryfunctionconstdata.h"
#include "qzsidparser.h"
#include "qzsidstringconstdata.h"
#include "qzsiduintegerconstdata.h"
#include "qzsidzgtimeconstdata.h"

#include <QXmlStreamReader>

#include <limits>
#include <optional>
#include <memory>

using namespace QZSidElement;

using namespace QZSidReading;

// Fields every data-item record carries.
struct QZSidItemReader::Common
{
    QString unit;
    QString description;
    quint32 handle = 0;
    // The readers overwrite this with their access argument before the walk starts. During the
    // walk only the uncached strategy changes it, from the attribute of the item element.
    QZSidVariable::AccessType access = QZSidVariable::ReadOnly;
    int readLevel = 0;
    int writeLevel = 0;
};

// Working values of the four numeric readers; each reader uses the set of
// values of its own type.
struct QZSidItemReader::Numeric
{
    Common common;
    qint32 intInitial = 0;
    qint32 intMin = -2147483647;
    qint32 intMax = 2147483647;
    quint32 uintInitial = 0;
    quint32 uintMin = 0;
    quint32 uintMax = 4294967295u;
    double floatInitial = 0.0;
    double floatMin = std::numeric_limits<double>::lowest();
    double floatMax = std::numeric_limits<double>::max();
    // Counted in bytes, while the Size attribute counts bits. The default of 4 stands for a 32-bit
    // item.
    qint32 size = 4;
    bool minInclusive = true;
    bool maxInclusive = true;
    bool isSigned = true;
    // These two tell a bound read from the item apart from a default. readInteger() and
    // readUInteger() narrow only bounds whose flag is unset, and the flags go on into the record.
    // They stay false for Boolean items.
    bool minGiven = false;
    bool maxGiven = false;
    quint32 maximumPercentageChange = 0;
    QZSidFloat::Precision precision = QZSidFloat::SinglePrecision;
};

// The stream belongs to the parser and is used in place, so each step here also moves the parser,
// and the parser has to outlive this reader.
QZSidItemReader::QZSidItemReader(QZSidParser *parser, Strategy strategy)
    : m_parser(parser)
    , m_reader(parser->m_reader)
    , m_strategy(strategy)
{
}

// Moves to the next start or end element, passing over text, comments and
// processing instructions. False when the data ended or broke.
bool QZSidItemReader::step()
{
    if (m_parser->goToNext())
        return true;
    // A false from goToNext() does not yet mean failure. If the stream stands on an end tag the
    // walk has to go on, because the loops recognise the end of an item by that tag.
    return m_reader.tokenType() == QXmlStreamReader::EndElement;
}

// Units repeat from item to item, so the texts met are kept (a few of them)
// and shared by the records instead of each record holding a copy.
QString QZSidItemReader::unitText(const ElementText &text)
{
    if (text.isNull())
        return QString();
    const QStringView view = text.view();
    // The comparison works on the view, so a unit met before is returned without building a new
    // string; the returned QString shares its data with the kept one.
    for (const QString &unit : m_units) {
        if (QStringView(unit) == view)
            return unit;
    }
    QString unit = text.toString();
    // Once the list is full, a new unit is still returned but no longer remembered, which bounds
    // the linear search above.
    if (m_units.size() < MaxSharedUnits)
        m_units.push_back(unit);
    return unit;
}

// The walk over one data item shared by every data-item reader: from the
// element it is entered on up to the item's end tag, handling the elements
// every data item has; kind(token) handles the others. False when the item
// cannot be read whole (it runs into a Namespace tag, or the data ends or
// breaks first).
template<typename KindHandler>
bool QZSidItemReader::walkDataItem(Common *c, bool invokeDataItemEnds, KindHandler &&kind)
{
    const bool uncached = m_strategy == Uncached;
    // Each round examines the token the stream stands on and moves only afterwards, because the
    // element the walk is entered on must be handled too. A "continue" therefore means that the
    // stream has already moved and the new token is still unexamined, while leaving the switch
    // leads to the step at the bottom.
    for (;;) {
        const Token t = current(m_reader);
        // The numeric readers also serve items nested in a function, which close with
        // InvokeDataItem instead of DataItem. They pass true for invokeDataItemEnds; the string,
        // time and bit vector readers pass false and stop at DataItem alone.
        if (t.isEnd && (t.id == DataItem || (invokeDataItemEnds && t.id == InvokeDataItem)))
            return true;
        // This comes before the start tag test, so an opening and a closing Namespace tag both
        // stop the walk. It cannot run on into the items of another namespace and mix their values
        // into this record.
        if (t.id == Namespace)
            return false; // ran out of the item
        if (!t.isStart) {
            if (!step())
                return false;
            continue;
        }
        switch (t.id) {
        case DataItem:
        case InvokeDataItem:
            // Only the uncached reader is entered on the item element; the
            // cached parse has read the access type itself.
            if (uncached && (t.id == DataItem || invokeDataItemEnds)) {
                const QString text = attribute(m_reader.attributes(), kAccess);
                if (!text.isNull())
                    c->access = QZSidVariable::stringToAccessType(text);
            }
            break;
        case Units:
            c->unit = unitText(ElementText(m_reader));
            break;
        case Description:
            c->description = ElementText(m_reader).toString();
            break;
        case CommunicationProperties:
            // Only the first child element is taken for the protocol handle.
            if (!step())
                return false;
            if (m_reader.isStartElement() && classify(m_reader.name()) == Pellex) {
                const QXmlStreamAttributes attributes = m_reader.attributes();
                c->handle = toUInt(attributeView(attributes, QLatin1StringView("Handle")).value_or(QStringView()));
            }
            // The step above has already moved to the first child or, if there is none, to the end
            // tag. Breaking out here would step again and pass over that token unexamined.
            continue;
        // Each Security element sets one of the two levels, chosen by its Operation. Read with
        // Level 3 followed by Write with Level 5 gives readLevel 3 and writeLevel 5; another
        // operation changes neither, and a repeated one overwrites the earlier level.
        case Security: {
            const QXmlStreamAttributes attributes = m_reader.attributes();
            const QStringView operation = attributeView(attributes, QLatin1StringView("Operation")).value_or(QStringView());
            const int level = toInt(attributeView(attributes, QLatin1StringView("Level")).value_or(QStringView()));
            if (sameText(operation, QLatin1StringView("Read")))
                c->readLevel = level;
            else if (sameText(operation, QLatin1StringView("Write")))
                c->writeLevel = level;
            break;
        }
        default:
            // The handler says where it left the stream: KindStep asks for the usual step,
            // KindRepeat means it has stepped itself and the current token needs examining, and
            // KindFail means the data ran out. The break for KindStep leaves only this inner
            // switch.
            switch (kind(t)) {
            case KindFail:
                return false;
            case KindRepeat:
                continue;
            case KindStep:
                break;
            }
            break;
        }
        if (!step())
            return false;
    }
}

bool QZSidItemReader::readNumeric(NumericKind kind, const QString &name, bool search, Numeric *n)
{
    // The function readers pass false for search, because the stream then already stands inside
    // the item they want read and a search would take it away from there.
    if (search && !m_parser->findItem(name))
        return false;

    // Signed and unsigned integers use the same Integer element and differ only in its IsSigned
    // attribute, so UInteger falls through to Integer here. The kind still decides below which set
    // of Numeric values is filled.
    const Id kindElement = kind == NumericKind::Boolean ? Boolean
                         : kind == NumericKind::Float   ? Float
                                                        : Integer;
    auto handler = [&](const Token &t) -> KindResult {
        if (t.id == kindElement) {
            const QXmlStreamAttributes attributes = m_reader.attributes();
            if (const auto mpc = attributeView(attributes, QLatin1StringView("MaximumPercentageChange")))
                n->maximumPercentageChange = toUInt(*mpc);
            if (kind == NumericKind::Float) {
                const auto precision = attributeView(attributes, QLatin1StringView("Precision"));
                if (precision && sameText(*precision, QLatin1StringView("Double")))
                    n->precision = QZSidFloat::DoublePrecision;
            } else {
                // The shift rounds down: a Size of 16 gives 2 bytes, 12 gives 1, and anything
                // below 8 gives 0.
                if (const auto size = attributeView(attributes, QLatin1StringView("Size")))
                    n->size = qint32(toUInt(*size) >> 3); // bits to whole bytes
                // An IsSigned attribute with any text other than "true" makes the item unsigned;
                // without the attribute the value preset by the caller stays.
                if (const auto isSigned = attributeView(attributes, QLatin1StringView("IsSigned")))
                    n->isSigned = sameText(*isSigned, QLatin1StringView("true"));
            }
            return KindStep;
        }
        if (t.id == InitialValue) {
            const ElementText element(m_reader);
            const QStringView text = element.view();
            switch (kind) {
            case NumericKind::Integer:
                n->intInitial = toInt(text);
                break;
            case NumericKind::UInteger:
                n->uintInitial = toUInt(text);
                break;
            // Booleans are kept in the integer fields as 1 or 0. Upper and lower case do not
            // matter, and any text but "true", an empty one included, gives 0.
            case NumericKind::Boolean:
                n->intInitial = text.compare(QLatin1StringView("True"), Qt::CaseInsensitive) == 0 ? 1 : 0;
                break;
            case NumericKind::Float:
                n->floatInitial = toDouble(text);
                break;
            }
            return KindStep;
        }
        if (t.id == Minimum || t.id == Maximum) {
            const bool isMin = t.id == Minimum;
            {
                // Inclusive sits on the Minimum or Maximum element itself, so it has to be read
                // before the step below moves to the child holding the value. It is read as a
                // number: 0 excludes the bound and 1 includes it. Without the attribute the bound
                // stays inclusive.
                const QXmlStreamAttributes attributes = m_reader.attributes();
                if (const auto inclusive = attributeView(attributes, QLatin1StringView("Inclusive")))
                    (isMin ? n->minInclusive : n->maxInclusive) = toUInt(*inclusive) != 0;
            }
            if (!step())
                return KindFail;
            // The value is the text of the first child element, whatever its
            // name; without a child the end tag reads as empty text.
            const ElementText element(m_reader);
            const QStringView text = element.view();
            switch (kind) {
            case NumericKind::Integer:
            case NumericKind::Boolean:
                (isMin ? n->intMin : n->intMax) = toInt(text);
                break;
            case NumericKind::UInteger:
                (isMin ? n->uintMin : n->uintMax) = toUInt(text);
                break;
            case NumericKind::Float:
                (isMin ? n->floatMin : n->floatMax) = toDouble(text);
                break;
            }
            // Boolean items store the bounds they read but never mark them as given, which matches
            // the two false flags readBoolean() puts into its record.
            if (kind != NumericKind::Boolean)
                (isMin ? n->minGiven : n->maxGiven) = true;
            // The stream has moved on from the Minimum or Maximum start tag, so the walk must look
            // at the current token before it steps again.
            return KindRepeat;
        }
        return KindStep;
    };
    return walkDataItem(&n->common, true, handler);
}

QExplicitlySharedDataPointer<QZSidIntegerConstData>
QZSidItemReader::readInteger(const QString &name, bool search, QZSidVariable::AccessType access)
{
    Numeric n;
    n.common.access = access;
    // A search that finds nothing and a walk that is cut short end alike: the partly filled values
    // are dropped, and the record carries only the name.
    if (!readNumeric(NumericKind::Integer, name, search, &n))
        return makeRecord<QZSidIntegerConstData>(name);
    // A missing bound follows from the size: 1 byte gives -128 to 127, 2 bytes give -32768 to
    // 32767, and other sizes keep the defaults of Numeric. Each bound is treated by itself, so a
    // 1-byte item with only a Minimum of 0 ends up with 0 to 127. A bound given in the item is
    // kept even if it lies outside the range of its size.
    if (!n.minGiven) {
        if (n.size == 1)
            n.intMin = -128;
        else if (n.size == 2)
            n.intMin = -32768;
    }
    if (!n.maxGiven) {
        if (n.size == 1)
            n.intMax = 127;
        else if (n.size == 2)
            n.intMax = 32767;
    }
    const Common &c = n.common;
    return makeRecord<QZSidIntegerConstData>(name, c.unit, c.description, c.handle, c.readLevel, c.writeLevel,
                                             c.access, true, n.intInitial, n.intMin, n.intMax, n.size,
                                             n.minInclusive, n.maxInclusive, n.isSigned,
                                             n.maximumPercentageChange, n.minGiven, n.maxGiven);
}

QExplicitlySharedDataPointer<QZSidUIntegerConstData>
QZSidItemReader::readUInteger(const QString &name, bool search, QZSidVariable::AccessType access)
{
    Numeric n;
    n.common.access = access;
    // This is only a preset for items without the attribute; an IsSigned found during the walk
    // overwrites it.
    n.isSigned = false;
    if (!readNumeric(NumericKind::UInteger, name, search, &n))
        return makeRecord<QZSidUIntegerConstData>(name);
    // Only the upper bound depends on the size, since the default minimum of 0 fits an unsigned
    // item of any width. A size of 1 gives 255, a size of 2 gives 65535, and other sizes keep
    // 4294967295.
    if (!n.maxGiven) {
        if (n.size == 1)
            n.uintMax = 255;
        else if (n.size == 2)
            n.uintMax = 65535;
    }
    const Common &c = n.common;
    return makeRecord<QZSidUIntegerConstData>(name, c.unit, c.description, c.handle, c.readLevel, c.writeLevel,
                                              c.access, true, n.uintInitial, n.uintMin, n.uintMax, n.size,
                                              n.minInclusive, n.maxInclusive, n.isSigned,
                                              n.maximumPercentageChange, n.minGiven, n.maxGiven);
}

QExplicitlySharedDataPointer<QZSidBoolConstData>
QZSidItemReader::readBoolean(const QString &name, bool search, QZSidVariable::AccessType access)
{
    Numeric n;
    n.common.access = access;
    if (!readNumeric(NumericKind::Boolean, name, search, &n))
        return makeRecord<QZSidBoolConstData>(name);
    const Common &c = n.common;
    return makeRecord<QZSidBoolConstData>(name, c.unit, c.description, c.handle, c.readLevel, c.writeLevel,
                                          c.access, true, n.intInitial, n.intMin, n.intMax, n.size,
                                          n.minInclusive, n.maxInclusive, n.isSigned,
                                          n.maximumPercentageChange, false, false);
}

QExplicitlySharedDataPointer<QZSidFloatConstData>
QZSidItemReader::readFloat(const QString &name, bool search, QZSidVariable::AccessType access)
{
    Numeric n;
    n.common.access = access;
    if (!readNumeric(NumericKind::Float, name, search, &n))
        return makeRecord<QZSidFloatConstData>(name);
    const Common &c = n.common;
    // Bounds are not narrowed by precision: an item without Minimum and Maximum gets the full
    // range of a double, even when it is single precision. The record takes the precision where
    // the integer records take a size and a sign.
    return makeRecord<QZSidFloatConstData>(name, c.unit, c.description, c.handle, c.readLevel, c.writeLevel,
                                           c.access, true, n.floatInitial, n.floatMin, n.floatMax,
                                           n.minInclusive, n.maxInclusive, n.precision,
                                           n.maximumPercentageChange, n.minGiven, n.maxGiven);
}

QExplicitlySharedDataPointer<QZSidStringConstData>
QZSidItemReader::readString(const QString &name, QZSidVariable::AccessType access)
{
    const bool uncached = m_strategy == Uncached;
    // In the cached case no search is made, and the stream must already stand in the item when
    // this is called.
    if (uncached && !m_parser->findItem(name))
        return makeRecord<QZSidStringConstData>(name);
    Common c;
    c.access = access;
    int maxSize = 12;
    QZSidString::StringEncoding encoding = QZSidString::ASCII;
    // Stays null when the item has no InitialValue, so a missing value remains distinct from an
    // empty one.
    QString initial;
    auto handler = [&](const Token &t) -> KindResult {
        if (t.id == String) {
            const QXmlStreamAttributes attributes = m_reader.attributes();
            if (const auto size = attributeView(attributes, QLatin1StringView("MaximumSize")))
                maxSize = toInt(*size);
            const QString enc = attribute(attributes, QLatin1StringView("Encoding"));
            // Without an Encoding attribute the encoding stays ASCII, just as a missing
            // MaximumSize keeps the default above.
            if (!enc.isNull())
                encoding = QZSidString::stringToEncoding(enc);
        } else if (t.id == InitialValue) {
            initial = ElementText(m_reader).toString();
            if (initial.isNull())
                initial = QLatin1StringView(""); // an empty element gives an empty value
        }
        return KindStep;
    };
    if (!walkDataItem(&c, false, handler)) {
        return makeRecord<QZSidStringConstData>(name);
    }
    return makeRecord<QZSidStringConstData>(name, c.unit, c.description, c.handle, c.readLevel, c.writeLevel,
                                            c.access, true, initial, maxSize, encoding);
}

QExplicitlySharedDataPointer<QZSidZgTimeConstData>
QZSidItemReader::readZgTime(const QString &name, QZSidVariable::AccessType access)
{
    const bool uncached = m_strategy == Uncached;
    if (uncached && !m_parser->findItem(name))
        return makeRecord<QZSidZgTimeConstData>(name);
    Common c;
    c.access = access;
    QZSidZgTime::TimeType timeType = QZSidZgTime::UnknownTime;
    // Only the Type attribute of ZGTime is taken. Other elements the shared walk does not handle,
    // an InitialValue among them, are stepped over, and an item without a Type keeps UnknownTime.
    auto handler = [&](const Token &t) -> KindResult {
        if (t.id == ZGTime) {
            const QString type = attribute(m_reader.attributes(), QLatin1StringView("Type"));
            if (!type.isNull())
                timeType = QZSidZgTime::stringToTimeType(type);
        }
        return KindStep;
    };
    if (!walkDataItem(&c, false, handler)) {
        return makeRecord<QZSidZgTimeConstData>(name);
    }
    return makeRecord<QZSidZgTimeConstData>(name, c.unit, c.description, c.handle, c.readLevel, c.writeLevel,
                                            c.access, true, timeType);
}

QExplicitlySharedDataPointer<QZSidBitVectorConstData>
QZSidItemReader::readBitVector(const QString &name, QZSidVariable::AccessType access)
{
    const bool uncached = m_strategy == Uncached;
    if (uncached && !m_parser->findItem(name))
        return makeRecord<QZSidBitVectorConstData>(name);
    Common c;
    c.access = access;
    int size = 0;
    // Holds one bit per position, with position 0 in the lowest bit of byte 0. A size of 10 needs
    // (10 + 7) / 8 = 2 bytes, and all 16 bits start set, including the six beyond the last
    // position.
    QByteArray visibility;
    QStringList bitNames;
    auto handler = [&](const Token &t) -> KindResult {
        const QXmlStreamAttributes attributes = m_reader.attributes();
        if (t.id == BitVector) {
            const auto sizeText = attributeView(attributes, QLatin1StringView("Size"));
            if (!sizeText)
                return KindStep;
            size = toInt(*sizeText);
            // A size beyond what a record keeps gets no bits at all (the record
            // stores it as 0), so a hostile attribute cannot make us allocate.
            const bool usable = size > 0 && size <= QZSidBitVectorConstData::MaxSize;
            visibility = usable ? QByteArray((size + 7) / 8, char(0xFF)) : QByteArray();
            if (usable) {
                // Names are appended, so a further BitVector element in the same item lengthens
                // the list instead of replacing it. The room left caps the total at MaxSize, and
                // qMax keeps the count from going negative.
                const int room = QZSidBitVectorConstData::MaxSize - int(bitNames.size());
                const int add = qMin(size, qMax(room, 0));
                bitNames.reserve(bitNames.size() + add);
                for (int i = 0; i < add; ++i)
                    bitNames.append(QString());
            }
        } else if (t.id == Bit) {
            const auto positionText = attributeView(attributes, QLatin1StringView("Position"));
            if (!positionText)
                return KindStep;
            const int position = toInt(*positionText);
            // Size is 0 until a BitVector with a Size has been met, so a Bit that comes earlier is
            // dropped here. After an unusable size the list can be empty although size is large,
            // which is why the position is tested against the list as well before it is used as an
            // index.
            if (position < 0 || position >= size || position >= bitNames.size())
                return KindStep;
            const QString bitName = attribute(attributes, kName);
            if (!bitName.isNull())
                bitNames[position] = bitName;
            // Bits start visible; "true" keeps a bit visible and "false" hides
            // it. Any other value, or none, leaves the bit as it is.
            const auto userVisible = attributeView(attributes, QLatin1StringView("UserVisible"));
            const int byte = position / 8;
            if (userVisible && byte < visibility.size()) {
                // Position 9 lies in byte 1 with mask 1 << 1 = 2, so hiding it turns 0xFF into
                // 0xFD and leaves its neighbours visible.
                const char mask = char(1 << (position % 8));
                if (sameText(*userVisible, QLatin1StringView("true")))
                    visibility[byte] = char(visibility.at(byte) | mask);
                else if (sameText(*userVisible, QLatin1StringView("false")))
                    visibility[byte] = char(visibility.at(byte) & ~mask);
            }
        }
        return KindStep;
    };
    if (!walkDataItem(&c, false, handler)) {
        return makeRecord<QZSidBitVectorConstData>(name);
    }
    return makeRecord<QZSidBitVectorConstData>(name, c.unit, c.description, c.handle, c.readLevel, c.writeLevel,
                                               c.access, true, size, visibility, bitNames);
}

QExplicitlySharedDataPointer<QZSidEnumerationConstData> QZSidItemReader::readEnumeration(const QString &name)
{
    const bool uncached = m_strategy == Uncached;
    // The uncached reader answers a failure with a record carrying the asked
    // name; the cached parse stores a nameless default record, which no lookup
    // ever finds.
    auto failure = [&]() {
        return uncached ? makeRecord<QZSidEnumerationConstData>(name) : makeRecord<QZSidEnumerationConstData>();
    };
    if (uncached) {
        if (!m_parser->findItem(name))
            return failure();
        // The search goes by name, and the name may belong to an item of another kind. Without
        // this test the loop below would walk through a foreign item looking for an Enumeration
        // end tag.
        if (!(m_reader.isStartElement() && classify(m_reader.name()) == Enumeration))
            return failure();
    }
    QString elseName;
    // Elements are held through unique_ptr while the walk runs, so leaving through failure() frees
    // those read so far. They are released to the record only when the end tag has been reached.
    Owned<QZSidEnumerationElementConstData> elements;
    for (;;) {
        const Token t = current(m_reader);
        if (t.isEnd && t.id == Enumeration)
            return makeRecord<QZSidEnumerationConstData>(name, elseName, release(elements), true);
        if (t.id == Namespace)
            break;
        if (t.isStart) {
            const QXmlStreamAttributes attributes = m_reader.attributes();
            if (t.id == Enumeration) {
                const QString text = attribute(attributes, QLatin1StringView("Else"));
                if (!text.isNull())
                    elseName = text;
            } else if (t.id == Element) {
                const QString elementName = attribute(attributes, kName);
                const QString value = attribute(attributes, QLatin1StringView("Value"));
                // An element needs both attributes and is skipped if one is missing. A Value that
                // is not a decimal number becomes 0, as toInt() returns 0 on failure. Elements
                // keep the order of the document, and duplicates are not filtered.
                if (!elementName.isNull() && !value.isNull())
                    elements.push_back(
                        std::make_unique<QZSidEnumerationElementConstData>(elementName, value.toInt(nullptr, 10)));
            }
        }
        if (!step())
            break;
    }
    return failure();
}

// The invoke data item of a function as the cached parse reads it: only the
// first child element of InvokeDataItem decides its kind. Returns false when
// the token reader broke.
bool QZSidItemReader::readInvokeDataItemCached(const QString &itemName, QZSidVariable::AccessType access,
                                               QExplicitlySharedDataPointer<QZSidVariableConstData> *record)
{
    if (!step())
        return false;
    // An end tag here means that InvokeDataItem is empty. That is no error: the record is left
    // untouched and the function is read on without invoke data.
    if (!m_reader.isStartElement())
        return true;
    switch (classify(m_reader.name())) {
    case Boolean:
        *record = readBoolean(itemName, false, access);
        break;
    case Integer: {
        // The sign decides which record class is built, so it must be known before the item is
        // read. Looking at the attributes does not move the stream, and the chosen reader starts
        // on this same Integer element. Without IsSigned the item counts as signed.
        const QXmlStreamAttributes attributes = m_reader.attributes();
        const auto isSigned = attributeView(attributes, QLatin1StringView("IsSigned"));
        if (isSigned && sameText(*isSigned, QLatin1StringView("false")))
            *record = readUInteger(itemName, false, access);
        else
            *record = readInteger(itemName, false, access);
        break;
    }
    case Float:
        *record = readFloat(itemName, false, access);
        break;
    // Another kind of element leaves the record as it was and still returns true, so the caller's
    // loop simply walks on from here.
    default:
        break;
    }
    return true;
}

QExplicitlySharedDataPointer<QZSidFunctionConstData> QZSidItemReader::readFunction(const QString &name)
{
    const bool uncached = m_strategy == Uncached;
    if (uncached && !m_parser->findItem(name))
        return makeRecord<QZSidFunctionConstData>(name);
    quint32 invokeValue = 0;
    QExplicitlySharedDataPointer<QZSidVariableConstData> invokeData;
    for (;;) {
        const Token t = current(m_reader);
        // Invoke data is optional: a function without an InvokeDataItem still gives a full record,
        // whose invoke data pointer is null.
        if (t.isEnd && t.id == Function)
            return makeRecord<QZSidFunctionConstData>(name, invokeData, QVariant::fromValue<uint>(invokeValue), true);
        if (t.id == Namespace)
            break;
        if (t.isStart) {
            if (t.id == Function) {
                const QString text = attribute(m_reader.attributes(), QLatin1StringView("InvokeValue"));
                if (!text.isNull()) {
                    // The strategies read this attribute differently. The uncached one takes it as
                    // a decimal number, so "5" gives 5 and "true" gives 0; the cached one takes it
                    // as a truth value, so "5" gives 0 and "true" gives 1.
                    if (uncached)
                        invokeValue = text.toUInt(nullptr, 10);
                    else
                        invokeValue = sameText(text, QLatin1StringView("true")) ? 1u : 0u;
                }
            } else if (t.id == InvokeDataItem) {
                const QXmlStreamAttributes attributes = m_reader.attributes();
                const QString itemName = attribute(attributes, kName);
                // This break leaves the whole loop, so an invoke item without a name reduces the
                // function to a name-only record, whatever was read before.
                if (itemName.isNull())
                    break;
                if (uncached) {
                    // The whole InvokeDataItem is read as an integer item,
                    // whatever its kind element.
                    invokeData = readInteger(itemName, false, QZSidVariable::ReadOnly);
                } else {
                    const QString accessText = attribute(attributes, kAccess);
                    const QZSidVariable::AccessType access = accessText.isNull()
                        ? QZSidVariable::ReadOnly
                        : QZSidVariable::stringToAccessType(accessText);
                    if (!readInvokeDataItemCached(itemName, access, &invokeData))
                        break;
                }
            }
        }
        if (!step())
            break;
    }
    return makeRecord<QZSidFunctionConstData>(name);
}

QExplicitlySharedDataPointer<QZSidMomentaryFunctionConstData>
QZSidItemReader::readMomentaryFunction(const QString &name)
{
    const bool uncached = m_strategy == Uncached;
    if (uncached && !m_parser->findItem(name))
        return makeRecord<QZSidMomentaryFunctionConstData>(name);
    int invokeValue = 0;
    float timeout = 0.0f;
    QExplicitlySharedDataPointer<QZSidVariableConstData> invokeData;
    QString itemName = QLatin1StringView("");
    QZSidVariable::AccessType access = QZSidVariable::ReadOnly;
    for (;;) {
        const Token t = current(m_reader);
        if (t.isEnd && t.id == MomentaryFunction) {
            return makeRecord<QZSidMomentaryFunctionConstData>(name, invokeData, QVariant(invokeValue), true,
                                                               timeout);
        }
        if (t.id == Namespace)
            break;
        // End tags of Boolean and Integer go on to the dispatch like start tags.
        const bool dispatch = t.isStart || (t.isEnd && (t.id == Boolean || t.id == Integer));
        if (dispatch) {
            if (t.id == MomentaryFunction && t.isStart) {
                const QXmlStreamAttributes attributes = m_reader.attributes();
                const QString timeoutText = attribute(attributes, QLatin1StringView("TimeoutTime"));
                if (!timeoutText.isNull())
                    timeout = timeoutText.toFloat(nullptr);
                const QString value = attribute(attributes, QLatin1StringView("InvokeValue"));
                if (!value.isNull()) {
                    // Unlike in readFunction(), both strategies accept words and numbers here:
                    // "true" gives 1, "false" gives 0, "5" gives 5, and text that is no number
                    // gives 0.
                    if (sameText(value, QLatin1StringView("true")))
                        invokeValue = 1;
                    else if (sameText(value, QLatin1StringView("false")))
                        invokeValue = 0;
                    else
                        invokeValue = value.toInt(nullptr, 10);
                }
            } else if (t.id == InvokeDataItem && t.isStart) {
                const QXmlStreamAttributes attributes = m_reader.attributes();
                const QString nameText = attribute(attributes, kName);
                const QString accessText = attribute(attributes, kAccess);
                if (uncached) {
                    // Remembered for the kind element the walk meets later.
                    if (!nameText.isNull())
                        itemName = nameText;
                    if (!accessText.isNull())
                        access = QZSidVariable::stringToAccessType(accessText);
                } else {
                    // In the cached case a missing name ends the loop and gives a name-only
                    // record, while the uncached branch above carries on with the name it already
                    // holds.
                    if (nameText.isNull())
                        break;
                    const QZSidVariable::AccessType itemAccess = accessText.isNull()
                        ? QZSidVariable::ReadOnly
                        : QZSidVariable::stringToAccessType(accessText);
                    if (!readInvokeDataItemCached(nameText, itemAccess, &invokeData))
                        break;
                }
            } else if (uncached && t.id == Boolean) {
                // The numeric reader is entered on the kind element, after InvokeDataItem has been
                // passed, so it cannot see that element's attributes; the name and access
                // remembered above are handed to it instead. It then runs up to the end tag of
                // InvokeDataItem, and the step below moves on from there.
                invokeData = readBoolean(itemName, false, access);
            } else if (uncached && t.id == Integer) {
                invokeData = readInteger(itemName, false, access);
            }
        }
        if (!step())
            break;
    }
    // Reached when a Namespace tag, the end of the data or an unusable invoke item stopped the
    // loop; the timeout and invoke value read so far are dropped.
    return makeRecord<QZSidMomentaryFunctionConstData>(name);
}
