#ifndef QZDECLARATIVEEVENTLISTMODEL_H
#define QZDECLARATIVEEVENTLISTMODEL_H

#include "qtzarvelqml_export.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

/*
 * The list model of control events that event views show: the active events
 * of a control or the lines of its event-log file. The role numbers are fixed
 * (QML code uses them), and data() is also callable from QML with a row and a
 * role number.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeEventListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)
    Q_PROPERTY(bool readOnly READ getReadOnly NOTIFY readOnlyChanged)

public:
    enum Roles {
        Id = 33,
        EventTime = 34,
        Description = 35,
        Severity = 36,
        Category = 37,
        TBXSource = 38,
    };
    Q_ENUM(Roles)

    explicit QZDeclarativeEventListModel(QObject *parent = nullptr);

    Q_INVOKABLE virtual QVariant data(int index, QZDeclarativeEventListModel::Roles role) const = 0;
    virtual int count() const = 0;
    virtual void setActive(bool active) = 0;
    virtual bool getActive() const;
    virtual bool getError() const;
    virtual QString getErrorMessage() const;
    virtual bool getSecurityLock() const;
    virtual bool getReadOnly() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void errorChanged();
    void securityLockChanged();
    void readOnlyChanged(bool readOnly);
};

#endif // QZDECLARATIVEEVENTLISTMODEL_H
