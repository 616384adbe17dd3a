/*
 * Builds the constant record of one event-status item by walking its XML in a single forward pass.
 * read() keeps looking at the element the parser's reader stands on, and each case takes what it
 * needs from that element, moves the reader on with step() and leaves the element reached to the
 * next pass. The attributes gathered on the way decide how later events are read, so the
 * declarations have to come before the events that use them. Only the item's end tag yields a
 * filled record; a failure before it drops everything gathered and returns a record made from the
 * name alone.
 */
#include "qzsideventstatusreader_p.h"

#include "qzsideventconstdata.h"
#include "qzsidlogging_p.h"
#include "qzsidreading_p.h"

#include <QXmlStreamReader>

#include <optional>

using namespace QZSidElement;
using namespace QZSidReading;

namespace {

// Diagnostics one event-status item may write about its contents. A broken
// definition could otherwise make one item write a line per attribute per
// event.
constexpr int kEventMessageBudget = 100;

} // namespace

// The reader is the parser's own, held by reference, so a step made through the parser and a
// direct read here share one position. The parser has to outlive this object.
QZSidEventStatusReader::QZSidEventStatusReader(QZSidParser *parser, QZSidItemReader::Strategy strategy)
    : m_parser(parser)
    , m_reader(parser->m_reader)
    , m_strategy(strategy)
{
}

// Moves to the next start or end element, passing over text, comments and
// processing instructions. False when the data ended or broke.
bool QZSidEventStatusReader::step()
{
    // A false result from goToNext() is not yet a failure: when the reader then stands on an end
    // tag, that tag is a valid stop, and callers rely on seeing it.
    if (m_parser->goToNext())
        return true;
    return m_reader.tokenType() == QXmlStreamReader::EndElement;
}

// step(), then the Description attribute of the Description element it
// reached: empty (not null) where there is none. False when step() failed.
bool QZSidEventStatusReader::stepToDescription(QString *description)
{
    if (!step())
        return false;
    *description = QLatin1StringView("");
    // Only the tag reached by this one step is considered. If it is something else, the reader
    // stays on it, so the caller's next pass still sees that element.
    if (classify(m_reader.name()) == Description && m_reader.isStartElement()) {
        const QString text = attribute(m_reader.attributes(), QLatin1StringView("Description"));
        if (!text.isNull())
            *description = text;
    }
    return true;
}

QExplicitlySharedDataPointer<QZSidEventConstData> QZSidEventStatusReader::read(const QString &name)
{
    using EventData = QZSidEventConstData;
    // Only the uncached strategy searches for the item here. With any other strategy the reader
    // has to stand at the item already, since the walk starts from its current token.
    if (m_strategy == QZSidItemReader::Uncached && !m_parser->findItem(name))
        return makeRecord<EventData>(name);

    QString commandName = QLatin1StringView("");
    QString commandAllName = QLatin1StringView("");
    quint32 listHandle = 0;
    quint32 stateHandle = 0;
    quint32 commandHandle = 0;
    quint32 selectorHandle = 0;
    int readLevel = 0;
    int writeLevel = 0;
    Owned<EventData::AttributeConstData> attributes;
    Owned<EventData::EventConstData> events;
    Owned<EventData::CommandConstData> commands;
    Owned<EventData::ErrorConstData> errors;
    int constCount = 0;
    // Non-const attributes whose values an event walks past (all types but
    // BitVector); kept as a count so that an event costs nothing per
    // non-const attribute.
    int walkableNonConst = 0;
    int nonConstBitVectors = 0;
    // The budget covers the whole call, not one event. The hundredth message is followed by the
    // notice of suppression, and after that nothing more is written.
    int messageBudget = kEventMessageBudget;
    auto message = [&](const char *text) {
        if (messageBudget > 0) {
            qCCritical(lcZarvelSid, "%s", text);
            if (--messageBudget == 0)
                qCCritical(lcZarvelSid, "Further messages about this event list are suppressed.");
        }
    };
    // What was read so far goes with the owning lists.
    auto fail = [&]() { return makeRecord<EventData>(name); };
    // No value means the reader is not on a Pellex start tag, and the handle concerned keeps what
    // it had. A Pellex without a readable Handle gives 0, which is stored.
    auto pellexHandle = [&]() -> std::optional<quint32> {
        if (m_reader.isStartElement() && classify(m_reader.name()) == Pellex)
            return m_reader.attributes().value(QLatin1StringView("Handle")).toUInt();
        return std::nullopt;
    };

    for (;;) {
        // Looking at the token does not move the reader. Each branch that continues must therefore
        // have moved it, or have left it on a tag that another branch handles, or this loop would
        // never end.
        const Token t = current(m_reader);
        if (t.isEnd && t.id == EventStatus) {
            return makeRecord<EventData>(name, commandName, commandAllName, listHandle, stateHandle, commandHandle,
                                         selectorHandle, readLevel, writeLevel, release(attributes), release(events),
                                         release(commands), release(errors),
                                         true);
        }
        // Tested before the start tag check, so a Namespace end tag fails as well: reaching either
        // one means the walk has left the item without meeting its end tag.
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
                // t was taken before the step, so it still names the enclosing properties element
                // although the reader now stands on the Pellex.
                quint32 &target = t.id == CommunicationProperties        ? listHandle
                                : t.id == StateCommunicationProperties   ? stateHandle
                                : t.id == CommandCommunicationProperties ? commandHandle
                                                                         : selectorHandle;
                target = *h;
            }
            continue; // the element reached is looked at by the next pass
        }
        // Levels stay 0 unless a matching Operation is met, and a later Security element for the
        // same operation replaces the earlier level.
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
                    // Inside Commands a plain CommunicationProperties sets the command handle,
                    // whereas outside it the same element sets the list handle. This is why the
                    // block has a walk of its own.
                    if (c.id == CommunicationProperties || c.id == SelectorCommunicationProperties) {
                        if (!step())
                            return fail();
                        if (const auto h = pellexHandle())
                            (c.id == CommunicationProperties ? commandHandle : selectorHandle) = *h;
                    } else if (c.id == Command) {
                        const QString commandText = attribute(a, kName);
                        const QString selector = attribute(a, QLatin1StringView("Selector"));
                        commands.push_back(std::make_unique<EventData::CommandConstData>(
                            commandText.isNull() ? QLatin1StringView("") : commandText,
                            a.value(QLatin1StringView("InvokeValue")).toUInt(),
                            selector.isNull() ? QLatin1StringView("") : selector));
                    } else if (c.id == Error) {
                        const QString description = attribute(a, QLatin1StringView("Description"));
                        errors.push_back(std::make_unique<EventData::ErrorConstData>(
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
            // The element right after the Attribute tag names the type. A type outside these five,
            // such as Float, fails the whole item, not just this attribute.
            const Id typeId = classify(m_reader.name());
            if (!(m_reader.isStartElement() || m_reader.isEndElement())
                || !(typeId == Integer || typeId == ZGTime || typeId == Boolean || typeId == BitVector
                     || typeId == String)) {
                return fail();
            }
            // Name and attributes are copied now because stepToDescription() moves the reader off
            // the type element.
            const QString type = m_reader.name().toString();
            quint32 size = 0;
            const QXmlStreamAttributes typeAttributes = m_reader.attributes();
            // An Integer's Size is divided by eight, so 16 becomes 2; other types keep the number
            // as written. For a String, MaximumSize takes precedence over Size, and without either
            // the size stays 0.
            const QString sizeText = attribute(typeAttributes, QLatin1StringView("Size"));
            if (!sizeText.isNull())
                size = typeId == Integer ? (sizeText.toUInt() >> 3) : sizeText.toUInt();
            const QString maxSize = attribute(typeAttributes, QLatin1StringView("MaximumSize"));
            if (!maxSize.isNull() && typeId == String)
                size = maxSize.toUInt();
            QString description;
            if (!stepToDescription(&description))
                return fail();
            attributes.push_back(std::make_unique<EventData::AttributeConstData>(attributeName, isConst, description, type, size));
            // These two counts are kept here so that the events can be checked later without
            // visiting the non-const attributes again.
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
            // Once attributes are declared, an event without child elements fails the item. With
            // none declared it is accepted, and its constant description is then empty.
            if (!attributes.empty() && (reached == Namespace || reached == Event)
                && (m_reader.isStartElement() || m_reader.isEndElement())) {
                return fail();
            }
            // Reading the text leaves the reader on that element's end tag, so the step in the
            // loop below arrives at the first constant value.
            QString constantDescription = m_reader.readElementText();
            if (constantDescription.isNull())
                constantDescription = QLatin1StringView("");
            QList<QVariant> values;
            int constRead = 0;
            int walked = walkableNonConst;
            // Values are matched to const attributes purely by order. Non-const attributes are
            // skipped without a step, as no element is consumed for them.
            for (const auto &attr : attributes) {
                if (!attr->m_isConst)
                    continue;
                if (!step())
                    return fail();
                const Id at = classify(m_reader.name());
                if ((at == Namespace && (m_reader.isStartElement() || m_reader.isEndElement()))
                    || (at == Event && m_reader.isStartElement())) {
                    return fail();
                }
                // Text that is no number gives 0, and a Boolean is true for everything except
                // exactly "false", so empty text or "False" counts as true.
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
            // The budget is tested in the loop condition too, so a large number of bit vectors
            // costs nothing once messages are suppressed.
            for (int i = 0; i < nonConstBitVectors && messageBudget > 0; ++i)
                message("BitVector not implemented //QZSidParser line 1679//");
            // With two const Integers, one non-const String and one non-const BitVector, constRead
            // is 2 as expected, but walked is 1 + 2 = 3 against four attributes, so the message is
            // written. It is only a diagnostic: the event is still added.
            if (constRead != constCount || walked != int(attributes.size()))
                message("SID file content not correct");
            QString description;
            if (!stepToDescription(&description))
                return fail();
            events.push_back(std::make_unique<EventData::EventConstData>(identifier, description, constantDescription, values));
            continue;
        }
        // Unknown elements are entered, not skipped as a whole, so known elements nested in them
        // are still found.
        default:
            if (!step())
                return fail();
            continue;
        }
    }
}
