#ifndef QZERRORLISTMODEL_H
#define QZERRORLISTMODEL_H

#include "qtzarvel_export.h"
#include "qzerror.h"

#include <QAbstractListModel>
#include <QList>

// A list of errors for views: one row per error, with its time, code,
// message and source as named roles.
class QTZARVEL_EXPORT QZErrorListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        // Fixed numbers that views refer to; clear of Qt's predefined roles.
        DateTimeRole = 33, // "datetime"
        CodeRole = 34,     // "code"
        MessageRole = 35,  // "message"
        SourceRole = 36    // "source"
    };
    Q_ENUM(Roles)

    explicit QZErrorListModel(QObject *parent = nullptr);
    QZErrorListModel(const QList<QZError> &errorList, QObject *parent);
    ~QZErrorListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<QZError> errorList() const;
    // Replaces the list inside a model reset (also when it is the same list).
    void setErrorList(const QList<QZError> &errorList);

private:
    QList<QZError> m_errorList;
};

#endif // QZERRORLISTMODEL_H
