/*
 * Serves name and value pairs to views and QML code from one of two sources: a QZSidEnumeration or
 * a list of declared elements. A valid enumeration takes precedence for the row count and the
 * names, while search() goes by whether one is set at all. Elements come in through the list
 * callbacks, and watch() ties their change signals to a model reset. While QML builds the model,
 * m_complete is false and this linking waits for componentComplete().
 */
#include "qzdeclarativeenumerationlistmodel.h"

#include <QChildEvent>

QZDeclarativeEnumerationListModel::QZDeclarativeEnumerationListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    setObjectName(QStringLiteral("enumerationModel"));
}

QZDeclarativeEnumerationListModel::~QZDeclarativeEnumerationListModel()
{
    // Declared elements are the model's children; others belong to whoever made them.
    const auto elements = m_elements;
    // The loop runs over a copy of guarded pointers, so an element listed twice is null the second
    // time and is not deleted again. Deleting here, before the base destructor does it, means
    // childEvent() still finds a whole model.
    m_elements.clear();
    for (const QPointer<QZDeclarativeEnumerationElement> &element : elements) {
        if (element && element->parent() == this)
            delete element.data();
    }
}

void QZDeclarativeEnumerationListModel::setElseName(const QString &elseName)
{
    if (elseName == m_elseName)
        return;
    m_elseName = elseName;
    Q_EMIT elseNameChanged();
}

void QZDeclarativeEnumerationListModel::setSidEnumeration(QZSidEnumeration *enumeration)
{
    if (enumeration == m_sidEnumeration.data())
        return;
    beginResetModel();
    m_sidEnumeration = enumeration;
    endResetModel();
    // No enumeration is not an error; only one that is set but invalid is. The flag is updated
    // before sidEnumerationChanged so that handlers of that signal read the new state.
    const bool error = enumeration && !enumeration->getValid();
    if (error != m_error) {
        m_error = error;
        Q_EMIT errorChanged();
    }
    Q_EMIT sidEnumerationChanged();
}

QQmlListProperty<QZDeclarativeEnumerationElement> QZDeclarativeEnumerationListModel::getEnumeration()
{
    // The callbacks get no extra data pointer; they find the model through the list's object,
    // which is why this is passed first.
    return QQmlListProperty<QZDeclarativeEnumerationElement>(this, nullptr, &appendElement, &elementCount,
                                                             &elementAt, &clearElements);
}

void QZDeclarativeEnumerationListModel::appendElement(QQmlListProperty<QZDeclarativeEnumerationElement> *list,
                                                      QZDeclarativeEnumerationElement *element)
{
    if (!element)
        return;
    auto *model = static_cast<QZDeclarativeEnumerationListModel *>(list->object);
    model->m_elements.append(element);
    // During QML creation the linking is left to componentComplete().
    if (model->m_complete)
        model->watch(element);
}

qsizetype QZDeclarativeEnumerationListModel::elementCount(QQmlListProperty<QZDeclarativeEnumerationElement> *list)
{
    return static_cast<QZDeclarativeEnumerationListModel *>(list->object)->m_elements.size();
}

QZDeclarativeEnumerationElement *
QZDeclarativeEnumerationListModel::elementAt(QQmlListProperty<QZDeclarativeEnumerationElement> *list,
                                             qsizetype index)
{
    auto *model = static_cast<QZDeclarativeEnumerationListModel *>(list->object);
    return index >= 0 && index < model->m_elements.size() ? model->m_elements.at(index).data() : nullptr;
}

void QZDeclarativeEnumerationListModel::clearElements(QQmlListProperty<QZDeclarativeEnumerationElement> *list)
{
    static_cast<QZDeclarativeEnumerationListModel *>(list->object)->m_elements.clear();
}

bool QZDeclarativeEnumerationListModel::usable() const
{
    // The guarded pointer turns null when the enumeration is deleted, which then counts as
    // unusable too.
    return m_sidEnumeration && m_sidEnumeration->getValid();
}

QString QZDeclarativeEnumerationListModel::elseNameOfSource() const
{
    return m_sidEnumeration ? m_sidEnumeration->getElseName() : m_elseName;
}

int QZDeclarativeEnumerationListModel::count() const
{
    // With a valid enumeration of three entries and two declared elements the count is 3; with no
    // enumeration it is 2.
    return usable() ? m_sidEnumeration->getEnumerationSize() : int(m_elements.size());
}

QVariant QZDeclarativeEnumerationListModel::data(int index, Roles role) const
{
    switch (role) {
    case NameRole:
        if (usable()) {
            if (index >= 0 && index < m_sidEnumeration->getEnumerationSize())
                return m_sidEnumeration->getElementName(index);
            return m_sidEnumeration->getElseName();
        }
        // An element deleted since it was appended leaves a null entry: it keeps its row and shows
        // the else name.
        if (index >= 0 && index < m_elements.size() && m_elements.at(index))
            return m_elements.at(index)->getName();
        return m_elseName;
    case ValueRole:
        if (m_sidEnumeration) {
            if (index >= 0 && index < m_sidEnumeration->getEnumerationSize())
                return m_sidEnumeration->getElementValue(index);
            return QVariant();
        }
        if (index >= 0 && index < m_elements.size() && m_elements.at(index))
            return m_elements.at(index)->getValue();
        return QVariant();
    }
    return QVariant();
}

// Looks up a pair by name or value and gives the requested half of it. With ("Off", 0) and ("On",
// 1), searching the name "On" for its value gives 1, and searching the value 7 for its name gives
// the else name. A value that is not found gives an invalid QVariant.
QVariant QZDeclarativeEnumerationListModel::search(Roles searchRole, const QVariant &searchRoleValue,
                                                   Roles role) const
{
    // The pairs searched: the enumeration once one is set (valid or not), else the elements.
    const bool fromEnumeration = !m_sidEnumeration.isNull();
    const int size = fromEnumeration ? m_sidEnumeration->getEnumerationSize() : int(m_elements.size());
    const auto nameAt = [&](int i) {
        if (fromEnumeration)
            return m_sidEnumeration->getElementName(i);
        return m_elements.at(i) ? m_elements.at(i)->getName() : QString();
    };
    const auto valueAt = [&](int i) {
        if (fromEnumeration)
            return m_sidEnumeration->getElementValue(i);
        return m_elements.at(i) ? m_elements.at(i)->getValue() : 0;
    };
    const auto result = [&](int i) -> QVariant {
        if (role == NameRole)
            return nameAt(i);
        if (role == ValueRole)
            return valueAt(i);
        return QVariant();
    };
    const auto notFound = [&]() -> QVariant { return role == NameRole ? QVariant(elseNameOfSource()) : QVariant(); };

    if (searchRole == NameRole) {
        const QString name = searchRoleValue.toString();
        // Searching from the end makes the last of several equal names win; the value search below
        // does the same.
        for (int i = size - 1; i >= 0; --i) {
            if (nameAt(i) == name)
                return result(i);
        }
        if (role == NameRole)
            return elseNameOfSource();
        // No such name: the same text may be a value.
    } else if (searchRole != ValueRole) {
        return QVariant();
    }
    // Reached for a value search, or for a name search that wants a value: with ("On", 1), the
    // text "1" matches no name but still finds the value 1.
    const int value = searchRoleValue.toInt();
    for (int i = size - 1; i >= 0; --i) {
        if (valueAt(i) == value)
            return result(i);
    }
    return notFound();
}

int QZDeclarativeEnumerationListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so rows themselves have no children.
    return parent.isValid() ? 0 : count();
}

QVariant QZDeclarativeEnumerationListModel::data(const QModelIndex &index, int role) const
{
    // Roles other than the two of this model, such as Qt::DisplayRole, match no case there and
    // give an invalid QVariant.
    return data(index.row(), Roles(role));
}

QHash<int, QByteArray> QZDeclarativeEnumerationListModel::roleNames() const
{
    return {{NameRole, "name"}, {ValueRole, "value"}};
}

void QZDeclarativeEnumerationListModel::classBegin()
{
    m_complete = false;
}

void QZDeclarativeEnumerationListModel::componentComplete()
{
    m_complete = true;
    const QList<QZDeclarativeEnumerationElement *> children =
        findChildren<QZDeclarativeEnumerationElement *>(QString(), Qt::FindDirectChildrenOnly);
    for (QZDeclarativeEnumerationElement *element : children)
        watch(element);
}

void QZDeclarativeEnumerationListModel::watch(QZDeclarativeEnumerationElement *element)
{
    // An element can get here both from appendElement() and from childEvent(); the unique
    // connection keeps one change from causing two resets.
    connect(element, &QZDeclarativeEnumerationElement::nameChanged, this,
            &QZDeclarativeEnumerationListModel::onEnumerationElementChanged, Qt::UniqueConnection);
    connect(element, &QZDeclarativeEnumerationElement::valueChanged, this,
            &QZDeclarativeEnumerationListModel::onEnumerationElementChanged, Qt::UniqueConnection);
}

void QZDeclarativeEnumerationListModel::childEvent(QChildEvent *event)
{
    if (m_complete) {
        // A child given its parent in the constructor is still a bare QObject at this moment, so
        // the cast fails and the event goes to the base class.
        auto *element = qobject_cast<QZDeclarativeEnumerationElement *>(event->child());
        if (element && event->added()) {
            watch(element);
            return;
        }
        if (event->removed()) {
            // A removed child may be half destroyed already: unlink by pointer only.
            disconnect(event->child(), nullptr, this, nullptr);
            return;
        }
    }
    QAbstractListModel::childEvent(event);
}

void QZDeclarativeEnumerationListModel::onEnumerationElementChanged()
{
    // The signal does not say which row changed, so views are made to read all of them again.
    beginResetModel();
    endResetModel();
}
