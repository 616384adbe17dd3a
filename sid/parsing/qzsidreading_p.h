#ifndef QZSIDREADING_P_H
#define QZSIDREADING_P_H

// Small pieces shared by the item readers.

#include "qzsidelement_p.h"
#include "qzsidparser.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace QZSidReading {

inline constexpr QLatin1StringView kName("Name");
inline constexpr QLatin1StringView kAccess("Access");

template<typename T, typename... Args>
QExplicitlySharedDataPointer<T> makeRecord(Args &&...args)
{
    return QExplicitlySharedDataPointer<T>(new T(std::forward<Args>(args)...));
}

// The parts of a record under construction; a reader that gives up drops
// them with the list.
template<typename T>
using Owned = std::vector<std::unique_ptr<T>>;

// Hands the parts over to the record that takes them.
template<typename T>
QList<T *> release(Owned<T> &parts)
{
    QList<T *> list;
    list.reserve(qsizetype(parts.size()));
    for (std::unique_ptr<T> &part : parts)
        list.append(part.release());
    parts.clear();
    return list;
}

inline QZSidElement::Token current(const QXmlStreamReader &reader)
{
    return QZSidElement::Token::of(reader);
}

} // namespace QZSidReading

#endif // QZSIDREADING_P_H
