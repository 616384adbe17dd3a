#include "qzsiditemreader_p.h"

#include "qzsidbitvectorconstdata.h"
#include "qzsidboolconstdata.h"
#include "qzsidelement_p.h"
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

namespace {

constexpr QLatin1StringView kName("Name");
constexpr QLatin1StringView kAccess("Access");

// Diagnostics one event-status item may write about its contents. A broken
// definition could otherwise make one item write a line per attribute per
// event.
constexpr int kEventMessageBudget = 100;

template<typename T, typename... Args>
QExplicitlySharedDataPointer<T> makeRecord(Args &&...args)
{
    return QExplicitlySharedDataPointer<T>(new T(std::forward<Args>(args)...));
}

template<typename T>
void deleteAll(QList<T *> &list)
{
    qDeleteAll(list);
    list.clear();
}

} // namespace

// Fields every data-item record carries.
struct QZSidItemReader::Common
{
    QString unit;
    QString description;
    quint32 handle = 0;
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
    qint32 size = 4;
    bool minInclusive = true;
    bool maxInclusive = true;
    bool isSigned = true;
    bool minGiven = false;
    bool maxGiven = false;
    quint32 maximumPercentageChange = 0;
    QZSidFloat::Precision precision = QZSidFloat::SinglePrecision;
};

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
    return m_reader.tokenType() == QXmlStreamReader::EndElement;
}

namespace {

Token current(const QXmlStreamReader &reader)
{
    return Token::of(reader);
}

} // namespace

// The walk over one data item shared by every data-item reader: from the
// element it is entered on up to the item's end tag, handling the elements
// every data item has; kind(token) handles the others. False when the item
// cannot be read whole (it runs into a Namespace tag, or the data ends or
// breaks first).
template<typename KindHandler>
bool QZSidItemReader::walkDataItem(Common *c, bool invokeDataItemEnds, KindHandler &&kind)
{
    const bool uncached = m_strategy == Uncached;
    for (;;) {
        const Token t = current(m_reader);
        if (t.isEnd && (t.id == DataItem || (invokeDataItemEnds && t.id == InvokeDataItem)))
            return true;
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
            c->unit = m_reader.readElementText();
            break;
        case Description:
            c->description = m_reader.readElementText();
            break;
        case CommunicationProperties:
            // Only the first child element is taken for the protocol handle.
            if (!step())
                return false;
            if (m_reader.isStartElement() && classify(m_reader.name()) == Pellex)
                c->handle = m_reader.attributes().value(QLatin1StringView("Handle")).toUInt();
            continue;
        case Security: {
            const QXmlStreamAttributes attributes = m_reader.attributes();
            const QString operation = attribute(attributes, QLatin1StringView("Operation"));
            const int level = attributes.value(QLatin1StringView("Level")).toInt();
            if (operation == QLatin1StringView("Read"))
                c->readLevel = level;
            else if (operation == QLatin1StringView("Write"))
                c->writeLevel = level;
            break;
        }
        default:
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
    if (search && !m_parser->findItem(name))
        return false;

    const Id kindElement = kind == NumericKind::Boolean ? Boolean
                         : kind == NumericKind::Float   ? Float
                                                        : Integer;
    auto handler = [&](const Token &t) -> KindResult {
        if (t.id == kindElement) {
            const QXmlStreamAttributes attributes = m_reader.attributes();
            const QString mpc = attribute(attributes, QLatin1StringView("MaximumPercentageChange"));
            if (!mpc.isNull())
                n->maximumPercentageChange = mpc.toUInt(nullptr, 10);
            if (kind == NumericKind::Float) {
                const QString precision = attribute(attributes, QLatin1StringView("Precision"));
                if (precision == QLatin1StringView("Double"))
                    n->precision = QZSidFloat::DoublePrecision;
            } else {
                const QString size = attribute(attributes, QLatin1StringView("Size"));
                if (!size.isNull())
                    n->size = qint32(size.toUInt(nullptr, 10) >> 3); // bits to whole bytes
                const QString isSigned = attribute(attributes, QLatin1StringView("IsSigned"));
                if (!isSigned.isNull())
                    n->isSigned = isSigned == QLatin1StringView("true");
            }
            return KindStep;
        }
        if (t.id == InitialValue) {
            const QString text = m_reader.readElementText();
            switch (kind) {
            case NumericKind::Integer:
                n->intInitial = text.toInt(nullptr, 10);
                break;
            case NumericKind::UInteger:
                n->uintInitial = text.toUInt(nullptr, 10);
                break;
            case NumericKind::Boolean:
                n->intInitial = text.compare(QLatin1StringView("True"), Qt::CaseInsensitive) == 0 ? 1 : 0;
                break;
            case NumericKind::Float:
                n->floatInitial = text.toDouble(nullptr);
                break;
            }
            return KindStep;
        }
        if (t.id == Minimum || t.id == Maximum) {
            const bool isMin = t.id == Minimum;
            const QString inclusive = attribute(m_reader.attributes(), QLatin1StringView("Inclusive"));
            if (!inclusive.isNull())
                (isMin ? n->minInclusive : n->maxInclusive) = inclusive.toUInt(nullptr, 10) != 0;
            if (!step())
                return KindFail;
            // The value is the text of the first child element, whatever its
            // name; without a child the end tag reads as empty text.
            const QString text = m_reader.readElementText();
            switch (kind) {
            case NumericKind::Integer:
            case NumericKind::Boolean:
                (isMin ? n->intMin : n->intMax) = text.toInt(nullptr, 10);
                break;
            case NumericKind::UInteger:
                (isMin ? n->uintMin : n->uintMax) = text.toUInt(nullptr, 10);
                break;
            case NumericKind::Float:
                (isMin ? n->floatMin : n->floatMax) = text.toDouble(nullptr);
                break;
            }
            if (kind != NumericKind::Boolean)
                (isMin ? n->minGiven : n->maxGiven) = true;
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
    if (!readNumeric(NumericKind::Integer, name, search, &n))
        return makeRecord<QZSidIntegerConstData>(name);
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
    n.isSigned = false;
    if (!readNumeric(NumericKind::UInteger, name, search, &n))
        return makeRecord<QZSidUIntegerConstData>(name);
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
    return makeRecord<QZSidFloatConstData>(name, c.unit, c.description, c.handle, c.readLevel, c.writeLevel,
                                           c.access, true, n.floatInitial, n.floatMin, n.floatMax,
                                           n.minInclusive, n.maxInclusive, n.precision,
                                           n.maximumPercentageChange, n.minGiven, n.maxGiven);
}

QExplicitlySharedDataPointer<QZSidStringConstData>
QZSidItemReader::readString(const QString &name, QZSidVariable::AccessType access)
{
    const bool uncached = m_strategy == Uncached;
    if (uncached && !m_parser->findItem(name))
        return makeRecord<QZSidStringConstData>(name);
    Common c;
    c.access = access;
    int maxSize = 12;
    QZSidString::StringEncoding encoding = QZSidString::ASCII;
    QString initial;
    auto handler = [&](const Token &t) -> KindResult {
        if (t.id == String) {
            const QXmlStreamAttributes attributes = m_reader.attributes();
            const QString size = attribute(attributes, QLatin1StringView("MaximumSize"));
            if (!size.isNull())
                maxSize = size.toInt(nullptr, 10);
            const QString enc = attribute(attributes, QLatin1StringView("Encoding"));
            if (!enc.isNull())
                encoding = QZSidString::stringToEncoding(enc);
        } else if (t.id == InitialValue) {
            initial = m_reader.readElementText();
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
    QByteArray visibility;
    QStringList bitNames;
    auto handler = [&](const Token &t) -> KindResult {
        const QXmlStreamAttributes attributes = m_reader.attributes();
        if (t.id == BitVector) {
            const QString sizeText = attribute(attributes, QLatin1StringView("Size"));
            if (sizeText.isNull())
                return KindStep;
            size = sizeText.toInt(nullptr, 10);
            // A size beyond what a record keeps gets no bits at all (the record
            // stores it as 0), so a hostile attribute cannot make us allocate.
            const bool usable = size > 0 && size <= QZSidBitVectorConstData::MaxSize;
            visibility = usable ? QByteArray((size + 7) / 8, char(0xFF)) : QByteArray();
            if (usable) {
                const int room = QZSidBitVectorConstData::MaxSize - int(bitNames.size());
                const int add = qMin(size, qMax(room, 0));
                bitNames.reserve(bitNames.size() + add);
                for (int i = 0; i < add; ++i)
                    bitNames.append(QString());
            }
        } else if (t.id == Bit) {
            const QString positionText = attribute(attributes, QLatin1StringView("Position"));
            if (positionText.isNull())
                return KindStep;
            const int position = positionText.toInt(nullptr, 10);
            if (position < 0 || position >= size || position >= bitNames.size())
                return KindStep;
            const QString bitName = attribute(attributes, kName);
            if (!bitName.isNull())
                bitNames[position] = bitName;
            // Bits start visible; "true" keeps a bit visible and "false" hides
            // it. Any other value, or none, leaves the bit as it is.
            const QString userVisible = attribute(attributes, QLatin1StringView("UserVisible"));
            const int byte = position / 8;
            if (byte < visibility.size()) {
                const char mask = char(1 << (position % 8));
                if (userVisible == QLatin1StringView("true"))
                    visibility[byte] = char(visibility.at(byte) | mask);
                else if (userVisible == QLatin1StringView("false"))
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
        if (!(m_reader.isStartElement() && classify(m_reader.name()) == Enumeration))
            return failure();
    }
    QString elseName;
    QList<QZSidEnumerationElementConstData *> elements;
    for (;;) {
        const Token t = current(m_reader);
        if (t.isEnd && t.id == Enumeration)
            return makeRecord<QZSidEnumerationConstData>(name, elseName, elements, true);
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
                if (!elementName.isNull() && !value.isNull())
                    elements.append(new QZSidEnumerationElementConstData(elementName, value.toInt(nullptr, 10)));
            }
        }
        if (!step())
            break;
    }
    deleteAll(elements);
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
    if (!m_reader.isStartElement())
        return true;
    switch (classify(m_reader.name())) {
    case Boolean:
        *record = readBoolean(itemName, false, access);
        break;
    case Integer: {
        const QString isSigned = attribute(m_reader.attributes(), QLatin1StringView("IsSigned"));
        if (isSigned == QLatin1StringView("false"))
            *record = readUInteger(itemName, false, access);
        else
            *record = readInteger(itemName, false, access);
        break;
    }
    case Float:
        *record = readFloat(itemName, false, access);
        break;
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
        if (t.isEnd && t.id == Function)
            return makeRecord<QZSidFunctionConstData>(name, invokeData, QVariant::fromValue<uint>(invokeValue), true);
        if (t.id == Namespace)
            break;
        if (t.isStart) {
            if (t.id == Function) {
                const QString text = attribute(m_reader.attributes(), QLatin1StringView("InvokeValue"));
                if (!text.isNull()) {
                    if (uncached)
                        invokeValue = text.toUInt(nullptr, 10);
                    else
                        invokeValue = text == QLatin1StringView("true") ? 1u : 0u;
                }
            } else if (t.id == InvokeDataItem) {
                const QXmlStreamAttributes attributes = m_reader.attributes();
                const QString itemName = attribute(attributes, kName);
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
                    if (value == QLatin1StringView("true"))
                        invokeValue = 1;
                    else if (value == QLatin1StringView("false"))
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
                    if (nameText.isNull())
                        break;
                    const QZSidVariable::AccessType itemAccess = accessText.isNull()
                        ? QZSidVariable::ReadOnly
                        : QZSidVariable::stringToAccessType(accessText);
                    if (!readInvokeDataItemCached(nameText, itemAccess, &invokeData))
                        break;
                }
            } else if (uncached && t.id == Boolean) {
                invokeData = readBoolean(itemName, false, access);
            } else if (uncached && t.id == Integer) {
                invokeData = readInteger(itemName, false, access);
            }
        }
        if (!step())
            break;
    }
    return makeRecord<QZSidMomentaryFunctionConstData>(name);
}

QExplicitlySharedDataPointer<QZSidEventConstData> QZSidItemReader::readEventStatus(const QString &name)
{
    using EventData = QZSidEventConstData;
    if (m_strategy == Uncached && !m_parser->findItem(name))
        return makeRecord<EventData>(name);

    QString commandName = QLatin1StringView("");
    QString commandAllName = QLatin1StringView("");
    quint32 listHandle = 0;
    quint32 stateHandle = 0;
    quint32 commandHandle = 0;
    quint32 selectorHandle = 0;
    int readLevel = 0;
    int writeLevel = 0;
    QList<EventData::AttributeConstData *> attributes;
    QList<EventData::EventConstData *> events;
    QList<EventData::CommandConstData *> commands;
    QList<EventData::ErrorConstData *> errors;
    int constCount = 0;
    // Non-const attributes whose values an event walks past (all types but
    // BitVector); kept as a count so that an event costs nothing per
    // non-const attribute.
    int walkableNonConst = 0;
    int nonConstBitVectors = 0;
    int messageBudget = kEventMessageBudget;
    auto message = [&](const char *text) {
        if (messageBudget > 0) {
            qCCritical(lcZarvelSid, "%s", text);
            if (--messageBudget == 0)
                qCCritical(lcZarvelSid, "Further messages about this event list are suppressed.");
        }
    };
    auto fail = [&]() {
        deleteAll(attributes);
        deleteAll(events);
        deleteAll(commands);
        deleteAll(errors);
        return makeRecord<EventData>(name);
    };
    auto pellexHandle = [&]() -> std::optional<quint32> {
        if (m_reader.isStartElement() && classify(m_reader.name()) == Pellex)
            return m_reader.attributes().value(QLatin1StringView("Handle")).toUInt();
        return std::nullopt;
    };

    for (;;) {
        const Token t = current(m_reader);
        if (t.isEnd && t.id == EventStatus) {
            return makeRecord<EventData>(name, commandName, commandAllName, listHandle, stateHandle, commandHandle,
                                         selectorHandle, readLevel, writeLevel, attributes, events, commands, errors,
                                         true);
        }
        if (t.id == Namespace)
            return fail();
        if (!t.isStart) {
            if (!step())
                return fail();
            continue;
        }
        switch (t.id) {
        case EventStatus: {
            const QXmlStreamAttributes a = m_reader.attributes();
            const QString cn = attribute(a, QLatin1StringView("CommandName"));
            if (!cn.isNull())
                commandName = cn;
            const QString can = attribute(a, QLatin1StringView("CommandAllName"));
            if (!can.isNull())
                commandAllName = can;
            if (!step())
                return fail();
            continue;
        }
        case CommunicationProperties:
        case StateCommunicationProperties:
        case CommandCommunicationProperties:
        case SelectorCommunicationProperties: {
            if (!step())
                return fail();
            if (const auto h = pellexHandle()) {
                quint32 &target = t.id == CommunicationProperties        ? listHandle
                                : t.id == StateCommunicationProperties   ? stateHandle
                                : t.id == CommandCommunicationProperties ? commandHandle
                                                                         : selectorHandle;
                target = *h;
            }
            continue; // the element reached is looked at by the next pass
        }
        case Security: {
            const QXmlStreamAttributes a = m_reader.attributes();
            const QString operation = attribute(a, QLatin1StringView("Operation"));
            if (operation == QLatin1StringView("Read"))
                readLevel = a.value(QLatin1StringView("Level")).toInt();
            else if (operation == QLatin1StringView("Write"))
                writeLevel = a.value(QLatin1StringView("Level")).toInt();
            if (!step())
                return fail();
            continue;
        }
        case Commands: {
            // Ends, without stepping, on the Commands end tag or on an
            // EventStatus or Namespace tag; the walk goes on from there.
            for (;;) {
                const Token c = current(m_reader);
                if ((c.id == Commands && c.isEnd) || c.id == EventStatus || c.id == Namespace)
                    break;
                if (c.isStart) {
                    const QXmlStreamAttributes a = m_reader.attributes();
                    if (c.id == CommunicationProperties || c.id == SelectorCommunicationProperties) {
                        if (!step())
                            return fail();
                        if (const auto h = pellexHandle())
                            (c.id == CommunicationProperties ? commandHandle : selectorHandle) = *h;
                    } else if (c.id == Command) {
                        const QString commandText = attribute(a, kName);
                        const QString selector = attribute(a, QLatin1StringView("Selector"));
                        commands.append(new EventData::CommandConstData(
                            commandText.isNull() ? QLatin1StringView("") : commandText,
                            a.value(QLatin1StringView("InvokeValue")).toUInt(),
                            selector.isNull() ? QLatin1StringView("") : selector));
                    } else if (c.id == Error) {
                        const QString description = attribute(a, QLatin1StringView("Description"));
                        errors.append(new EventData::ErrorConstData(
                            description.isNull() ? QLatin1StringView("") : description,
                            a.value(QLatin1StringView("Value")).toInt()));
                    }
                }
                if (!step())
                    return fail();
            }
            continue;
        }
        case Attribute: {
            const QXmlStreamAttributes a = m_reader.attributes();
            QString attributeName = attribute(a, kName);
            if (attributeName.isNull())
                attributeName = QLatin1StringView("");
            bool isConst = false;
            const QString isConstText = attribute(a, QLatin1StringView("IsConst"));
            if (isConstText == QLatin1StringView("true")) {
                isConst = true;
                ++constCount;
            }
            if (!step())
                return fail();
            const Id typeId = classify(m_reader.name());
            if (!(m_reader.isStartElement() || m_reader.isEndElement())
                || !(typeId == Integer || typeId == ZGTime || typeId == Boolean || typeId == BitVector
                     || typeId == String)) {
                return fail();
            }
            const QString type = m_reader.name().toString();
            quint32 size = 0;
            const QXmlStreamAttributes typeAttributes = m_reader.attributes();
            const QString sizeText = attribute(typeAttributes, QLatin1StringView("Size"));
            if (!sizeText.isNull())
                size = typeId == Integer ? (sizeText.toUInt() >> 3) : sizeText.toUInt();
            const QString maxSize = attribute(typeAttributes, QLatin1StringView("MaximumSize"));
            if (!maxSize.isNull() && typeId == String)
                size = maxSize.toUInt();
            if (!step())
                return fail();
            QString description = QLatin1StringView("");
            if (classify(m_reader.name()) == Description && m_reader.isStartElement()) {
                const QString text = attribute(m_reader.attributes(), QLatin1StringView("Description"));
                if (!text.isNull())
                    description = text;
            }
            attributes.append(new EventData::AttributeConstData(attributeName, isConst, description, type, size));
            if (!isConst) {
                if (typeId == BitVector)
                    ++nonConstBitVectors;
                else
                    ++walkableNonConst;
            }
            continue;
        }
        case Event: {
            quint32 identifier = 0;
            const QString idText = attribute(m_reader.attributes(), QLatin1StringView("Identifier"));
            if (!idText.isNull())
                identifier = idText.toUInt();
            if (!step())
                return fail();
            const Id reached = classify(m_reader.name());
            if (!attributes.isEmpty() && (reached == Namespace || reached == Event)
                && (m_reader.isStartElement() || m_reader.isEndElement())) {
                return fail();
            }
            QString constantDescription = m_reader.readElementText();
            if (constantDescription.isNull())
                constantDescription = QLatin1StringView("");
            QList<QVariant> values;
            int constRead = 0;
            int walked = walkableNonConst;
            for (const EventData::AttributeConstData *attr : std::as_const(attributes)) {
                if (!attr->m_isConst)
                    continue;
                if (!step())
                    return fail();
                const Id at = classify(m_reader.name());
                if ((at == Namespace && (m_reader.isStartElement() || m_reader.isEndElement()))
                    || (at == Event && m_reader.isStartElement())) {
                    return fail();
                }
                if (attr->m_type == QLatin1StringView("Integer")) {
                    values.append(QVariant(m_reader.readElementText().toInt()));
                    ++constRead;
                    ++walked;
                } else if (attr->m_type == QLatin1StringView("Boolean")) {
                    values.append(QVariant(m_reader.readElementText() != QLatin1StringView("false")));
                    ++constRead;
                    ++walked;
                } else if (attr->m_type == QLatin1StringView("String")) {
                    values.append(QVariant(m_reader.readElementText()));
                    ++constRead;
                    ++walked;
                } else if (attr->m_type == QLatin1StringView("ZGTime")) {
                    message("ZGTime not implemented //QZSidParser line 1674//");
                } else {
                    message("BitVector not implemented //QZSidParser line 1679//");
                }
            }
            for (int i = 0; i < nonConstBitVectors && messageBudget > 0; ++i)
                message("BitVector not implemented //QZSidParser line 1679//");
            if (constRead != constCount || walked != int(attributes.size()))
                message("SID file content not correct");
            if (!step())
                return fail();
            QString description = QLatin1StringView("");
            if (classify(m_reader.name()) == Description && m_reader.isStartElement()) {
                const QString text = attribute(m_reader.attributes(), QLatin1StringView("Description"));
                if (!text.isNull())
                    description = text;
            }
            events.append(new EventData::EventConstData(identifier, description, constantDescription, values));
            continue;
        }
        default:
            if (!step())
                return fail();
            continue;
        }
    }
}
