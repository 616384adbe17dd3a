/*
 * Shows a list of errors to views as flat, read-only rows. The model keeps its own QList, which
 * changes only as a whole through setErrorList(), so no row-level insert or remove signals are
 * needed.
 */
#include "qzerrorlistmodel.h"

QZErrorListModel::QZErrorListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QZErrorListModel::QZErrorListModel(const QList<QZError> &errorList, QObject *parent)
    : QAbstractListModel(parent)
    , m_errorList(errorList)
{
}

QZErrorListModel::~QZErrorListModel() = default;

int QZErrorListModel::rowCount(const QModelIndex &parent) const
{
    // Only the invalid root has rows; a count for a valid parent would make each error look as if
    // it had children.
    if (parent.isValid())
        return 0;
    return int(m_errorList.size());
}

QVariant QZErrorListModel::data(const QModelIndex &index, int role) const
{
    // The column is not looked at: only the row picks the error.
    const int row = index.row();
    // Checked first because QList::at() requires a row within the list.
    if (!index.isValid() || row < 0 || row >= m_errorList.size())
        return QVariant();
    const QZError &error = m_errorList.at(row);
    switch (role) {
    case DateTimeRole:
        return error.getDateTime();
    case CodeRole:
        return int(error.getCode());
    case MessageRole:
        return error.getMessage();
    case SourceRole:
        return error.getSource();
    // Qt's predefined roles, DisplayRole among them, end here with an invalid QVariant.
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> QZErrorListModel::roleNames() const
{
    return {
        {DateTimeRole, QByteArrayLiteral("datetime")},
        {CodeRole, QByteArrayLiteral("code")},
        {MessageRole, QByteArrayLiteral("message")},
        {SourceRole, QByteArrayLiteral("source")},
    };
}

QList<QZError> QZErrorListModel::errorList() const
{
    return m_errorList;
}

void QZErrorListModel::setErrorList(const QList<QZError> &errorList)
{
    // The list must change between the begin and end calls, so that views drop their indexes
    // before reading the new rows.
    beginResetModel();
    m_errorList = errorList;
    endResetModel();
}
