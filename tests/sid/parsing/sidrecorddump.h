/*
 * Turns a record returned by a reader into one line of text. lookup() chooses the getter from the
 * kind word and hands the result to the dump() overload for its pointer type; dump() for a
 * function calls the variable overload for its nested item. A null record gives "none", and an
 * invalid variable, function or event ends after its valid flag. Field order and separators are
 * part of the compared text, so changing them changes what tests must expect. Nothing is kept
 * between calls.
 */
#ifndef SIDRECORDDUMP_H
#define SIDRECORDDUMP_H

// One-line texts of interface-definition records, so that tests can compare
// whole records (and the records of the two readers) in one QCOMPARE.

#include "qzsidbitvectorconstdata.h"
#include "qzsidboolconstdata.h"
#include "qzsidenumerationconstdata.h"
#include "qzsideventconstdata.h"
#include "qzsidfloatconstdata.h"
#include "qzsidfunctionconstdata.h"
#include "qzsidintegerconstdata.h"
#include "qzsidmomentaryfunctionconstdata.h"
#include "qzsidparser.h"
#include "qzsidstringconstdata.h"
#include "qzsiduintegerconstdata.h"
#include "qzsidzgtimeconstdata.h"

#include <QStringList>

namespace SidTest {

// Keeps null and empty apart, which QString's own == does not: QString() gives <null>, an empty
// but non-null string gives ''. The quotes also make leading and trailing spaces visible.
inline QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("<null>") : QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Finds the concrete type by trying dynamic casts in turn; the first that succeeds sets the kind
// word and the fields only that type has. A new record type needs its own branch, or it falls
// through to the plain "Variable" text without its special fields.
inline QString dump(const QZSidVariableConstData *r)
{
    if (!r)
        return QStringLiteral("none");
    QString kind;
    QString extra;
    if (auto b = dynamic_cast<const QZSidBoolConstData *>(r)) {
        kind = QStringLiteral("Bool");
        // Paired flags are printed as two adjacent digits, minimum first: inclusive minimum with
        // exclusive maximum gives incl=10. QString reads up to two digits after a percent sign, so
        // %10 is the tenth marker and not %1 followed by a zero.
        extra = QStringLiteral(" init=%1 min=%2 max=%3 size=%4 incl=%5%6 signed=%7 mpc=%8 spec=%9%10")
                    .arg(b->m_initialValue).arg(b->m_minValue).arg(b->m_maxValue).arg(b->m_size)
                    .arg(int(b->m_isMinInclusive)).arg(int(b->m_isMaxInclusive)).arg(int(b->m_isSigned))
                    .arg(b->m_maximumPercentageChange).arg(int(b->m_isMinSpecified)).arg(int(b->m_isMaxSpecified));
    } else if (auto i = dynamic_cast<const QZSidIntegerConstData *>(r)) {
        kind = QStringLiteral("Integer");
        extra = QStringLiteral(" init=%1 min=%2 max=%3 size=%4 incl=%5%6 signed=%7 mpc=%8 spec=%9%10")
                    .arg(i->m_initialValue).arg(i->m_minValue).arg(i->m_maxValue).arg(i->m_size)
                    .arg(int(i->m_isMinInclusive)).arg(int(i->m_isMaxInclusive)).arg(int(i->m_isSigned))
                    .arg(i->m_maximumPercentageChange).arg(int(i->m_isMinSpecified)).arg(int(i->m_isMaxSpecified));
    } else if (auto u = dynamic_cast<const QZSidUIntegerConstData *>(r)) {
        kind = QStringLiteral("UInteger");
        extra = QStringLiteral(" init=%1 min=%2 max=%3 size=%4 incl=%5%6 signed=%7 mpc=%8 spec=%9%10")
                    .arg(u->m_initialValue).arg(u->m_minValue).arg(u->m_maxValue).arg(u->m_size)
                    .arg(int(u->m_isMinInclusive)).arg(int(u->m_isMaxInclusive)).arg(int(u->m_isSigned))
                    .arg(u->m_maximumPercentageChange).arg(int(u->m_isMinSpecified)).arg(int(u->m_isMaxSpecified));
    } else if (auto f = dynamic_cast<const QZSidFloatConstData *>(r)) {
        kind = QStringLiteral("Float");
        // arg() formats a floating value with six significant digits by default, so 0.1234567
        // shows as 0.123457.
        extra = QStringLiteral(" init=%1 min=%2 max=%3 incl=%4%5 prec=%6 mpc=%7 spec=%8%9")
                    .arg(f->m_initialValue).arg(f->m_minValue).arg(f->m_maxValue)
                    .arg(int(f->m_isMinInclusive)).arg(int(f->m_isMaxInclusive)).arg(int(f->m_precision))
                    .arg(f->m_maximumPercentageChange).arg(int(f->m_isMinSpecified)).arg(int(f->m_isMaxSpecified));
    } else if (auto s = dynamic_cast<const QZSidStringConstData *>(r)) {
        kind = QStringLiteral("String");
        extra = QStringLiteral(" init=%1 maxSize=%2 enc=%3").arg(text(s->m_initialValue)).arg(s->m_maxSize)
                    .arg(int(s->m_encoding));
    } else if (auto t = dynamic_cast<const QZSidZgTimeConstData *>(r)) {
        kind = QStringLiteral("ZGTime");
        extra = QStringLiteral(" type=%1").arg(int(t->m_timeType));
    } else if (auto v = dynamic_cast<const QZSidBitVectorConstData *>(r)) {
        kind = QStringLiteral("BitVector");
        QStringList names;
        // A null bit name becomes "-" while an empty one stays empty, so the position of each name
        // is kept: A, null, C gives bits=[A,-,C]. The visibility bytes are shown as two hex digits
        // each.
        for (const QString &n : v->m_bitNames)
            names.append(n.isNull() ? QStringLiteral("-") : n);
        extra = QStringLiteral(" size=%1 vis=%2 bits=[%3]").arg(v->m_size)
                    .arg(QString::fromLatin1(v->m_bitVisibility.toHex())).arg(names.join(QLatin1Char(',')));
    } else {
        kind = QStringLiteral("Variable");
    }
    QString common = QStringLiteral("%1 %2 valid=%3").arg(kind, text(r->m_name)).arg(int(r->m_valid));
    // The remaining fields of an invalid record are left out, so two invalid records compare equal
    // when kind and name agree, whatever else they hold.
    if (!r->m_valid)
        return common;
    return common
        + QStringLiteral(" unit=%1 desc=%2 handle=%3 access=%4 levels=%5/%6")
              .arg(text(r->m_unit), text(r->m_description)).arg(r->m_pellexHandle).arg(int(r->m_accessType))
              .arg(r->m_readSecurityLevel).arg(r->m_writeSecurityLevel)
        + extra;
}

inline QString dump(const QZSidFunctionTypeConstData *r)
{
    if (!r)
        return QStringLiteral("none");
    // Null for a plain function; the same pointer later decides whether a timeout is printed.
    const auto *m = dynamic_cast<const QZSidMomentaryFunctionConstData *>(r);
    QString s = QStringLiteral("%1 %2 valid=%3").arg(m ? QStringLiteral("MomentaryFunction") : QStringLiteral("Function"),
                                                     text(r->m_name)).arg(int(r->m_valid));
    if (!r->m_valid)
        return s;
    // The type name goes in front of the value so that equal texts of different types differ:
    // int:1 against QString:1. A QVariant without a value leaves both sides of the colon empty.
    s += QStringLiteral(" invoke=%1:%2").arg(QString::fromLatin1(r->m_invokeValue.typeName()),
                                            r->m_invokeValue.toString());
    if (m)
        s += QStringLiteral(" timeout=%1").arg(double(m->m_timeoutTime));
    // A function without a data item gives item={none}; the braces keep the nested record's fields
    // apart from the function's own.
    s += QStringLiteral(" item={%1}").arg(dump(r->m_invokeDataItemData.data()));
    return s;
}

inline QString dump(const QZSidEnumerationConstData *r)
{
    if (!r)
        return QStringLiteral("none");
    QStringList elements;
    // Elements keep their stored order, so the same elements in another order give another text.
    for (const auto *e : r->m_elements)
        elements.append(QStringLiteral("%1=%2").arg(e->m_name).arg(e->m_value));
    // Unlike the other records, an enumeration is written in full even when invalid. Two elements
    // give for example: Enumeration 'E' valid=1 else=<null> [Off=0,On=1].
    return QStringLiteral("Enumeration %1 valid=%2 else=%3 [%4]").arg(text(r->m_name)).arg(int(r->m_valid))
        .arg(text(r->m_elseName), elements.join(QLatin1Char(',')));
}

inline QString dump(const QZSidEventConstData *r)
{
    if (!r)
        return QStringLiteral("none");
    QString s = QStringLiteral("Event %1 valid=%2").arg(text(r->m_name)).arg(int(r->m_valid));
    if (!r->m_valid)
        return s;
    // Handles appear in the order list, state, command, selector, and levels as read, then write.
    s += QStringLiteral(" cmd=%1/%2 handles=%3/%4/%5/%6 levels=%7/%8")
             .arg(text(r->m_commandName), text(r->m_commandAllName))
             .arg(r->m_listHandle).arg(r->m_stateHandle).arg(r->m_commandHandle).arg(r->m_selectorHandle)
             .arg(r->m_readSecurityLevel).arg(r->m_writeSecurityLevel);
    QStringList parts;
    // A constant attribute has "!" straight after its type: name P, type T, size 4 and description
    // d give P:T!:4:d, or P:T:4:d when not constant.
    for (const auto *a : r->m_attributes)
        parts.append(QStringLiteral("%1:%2%3:%4:%5").arg(a->m_name, a->m_type, a->m_isConst ? QStringLiteral("!") : QString())
                         .arg(a->m_size).arg(a->m_description));
    s += QStringLiteral(" attrs=[%1]").arg(parts.join(QLatin1Char(',')));
    // The list is reused for each section and must be emptied first, or the attributes would
    // appear again among the events.
    parts.clear();
    for (const auto *e : r->m_events) {
        QStringList values;
        for (const QVariant &v : e->m_constantAttributeValues)
            values.append(QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName()), v.toString()));
        // Constant values are separated by spaces inside parentheses, because commas already
        // separate the events: 7:'c':'d':(int:1 QString:x). An event without constant values ends
        // in ().
        parts.append(QStringLiteral("%1:%2:%3:(%4)").arg(e->m_identifier).arg(text(e->m_constantDescription),
                                                          text(e->m_description), values.join(QLatin1Char(' '))));
    }
    s += QStringLiteral(" events=[%1]").arg(parts.join(QLatin1Char(',')));
    parts.clear();
    for (const auto *c : r->m_commands)
        parts.append(QStringLiteral("%1:%2:%3").arg(c->m_name).arg(c->m_invokeValue).arg(c->m_selector));
    s += QStringLiteral(" cmds=[%1]").arg(parts.join(QLatin1Char(',')));
    parts.clear();
    for (const auto *e : r->m_errors)
        parts.append(QStringLiteral("%1:%2").arg(e->m_description).arg(e->m_value));
    s += QStringLiteral(" errors=[%1]").arg(parts.join(QLatin1Char(',')));
    return s;
}

// The record of the given kind ("Integer", "UInteger", "Boolean", "Float",
// "String", "ZGTime", "BitVector", "Enumeration", "EventStatus", "Function",
// "MomentaryFunction") for a name, as text.
inline QString lookup(QZSidParser *parser, const QString &kind, const QString &name)
{
    // Kind words are matched exactly, including case. The name reaches the reader unchanged, so an
    // enumeration's _Enum ending, which the fuzz body appends itself, must come from the caller.
    // The object returned by the getter lives until the end of the return expression, so the
    // pointer from data() is valid while dump() builds its text.
    if (kind == QLatin1String("Integer"))
        return dump(parser->getInteger(name).data());
    if (kind == QLatin1String("UInteger"))
        return dump(parser->getUInteger(name).data());
    if (kind == QLatin1String("Boolean"))
        return dump(parser->getBool(name).data());
    if (kind == QLatin1String("Float"))
        return dump(parser->getFloat(name).data());
    if (kind == QLatin1String("String"))
        return dump(parser->getString(name).data());
    if (kind == QLatin1String("ZGTime"))
        return dump(parser->getZgTime(name).data());
    if (kind == QLatin1String("BitVector"))
        return dump(parser->getBitVector(name).data());
    if (kind == QLatin1String("Enumeration"))
        return dump(parser->getEnumeration(name).data());
    if (kind == QLatin1String("EventStatus"))
        return dump(parser->getEvent(name).data());
    if (kind == QLatin1String("Function"))
        return dump(parser->getFunction(name).data());
    if (kind == QLatin1String("MomentaryFunction"))
        return dump(parser->getMomentaryFunction(name).data());
    // Differs from "none", so an unknown kind word can be told from a lookup that returned null.
    return QStringLiteral("bad kind");
}

} // namespace SidTest

#endif // SIDRECORDDUMP_H
