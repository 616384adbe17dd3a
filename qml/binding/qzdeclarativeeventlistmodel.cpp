/*
 * Supplies the shared part of an abstract list model: a flat list whose length comes from the
 * subclass's count() and whose cells come from its data(int, Roles), together with fixed default
 * answers for the state getters, which a subclass overrides when it has real ones.
 */
#include "qzdeclarativeeventlistmodel.h"

QZDeclarativeEventListModel::QZDeclarativeEventListModel(QObject *parent)
    : QAbstractListModel(parent)
{
    setObjectName(QStringLiteral("eventModel"));
}

bool QZDeclarativeEventListModel::getActive() const { return false; }
bool QZDeclarativeEventListModel::getError() const { return false; }
QString QZDeclarativeEventListModel::getErrorMessage() const { return QString(); }
bool QZDeclarativeEventListModel::getSecurityLock() const { return false; }
bool QZDeclarativeEventListModel::getReadOnly() const { return true; }

int QZDeclarativeEventListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant QZDeclarativeEventListModel::data(const QModelIndex &index, int role) const
{
    // An index of another model is refused, since its row would otherwise be looked up in this
    // list.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    return data(index.row(), Roles(role));
}

QHash<int, QByteArray> QZDeclarativeEventListModel::roleNames() const
{
    return {
        {Id, QByteArrayLiteral("eventId")},
        {EventTime, QByteArrayLiteral("eventTime")},
        {Description, QByteArrayLiteral("description")},
        {Severity, QByteArrayLiteral("severity")},
        {Category, QByteArrayLiteral("category")},
        {TBXSource, QByteArrayLiteral("tbxSource")},
    };
}
