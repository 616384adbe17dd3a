#ifndef QZDECLARATIVESIDEVENTMODEL_H
#define QZDECLARATIVESIDEVENTMODEL_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativeeventlistmodel.h"

#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QVariant>

#include <vector>
#include <QtQml/qqmlregistration.h>

class QZDeclarativeEventItem;
class QZSidEvent;

/*
 * The active events of a control as a list model. Each row is a copy of what
 * the row shows, taken when the event object's list changed: the event object
 * rebuilds and rewrites its entries on every read, so a view never reads them
 * directly.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeSidEventModel : public QZDeclarativeEventListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EventModel)
    Q_PROPERTY(QZSidEvent *sidVariable READ getSidEvent WRITE setSidEvent NOTIFY sidEventChanged)
    Q_PROPERTY(QQmlListProperty<QZDeclarativeEventItem> events READ events)
    Q_PROPERTY(QQmlListProperty<QZDeclarativeEventItem> filteredEvents READ filteredEvents)
    Q_CLASSINFO("DefaultProperty", "events")
    Q_MOC_INCLUDE(<qzsidevent.h>)
    Q_MOC_INCLUDE("qzdeclarativeeventitem.h")

public:
    explicit QZDeclarativeSidEventModel(QObject *parent = nullptr);
    ~QZDeclarativeSidEventModel() override;

    QZSidEvent *getSidEvent() const;
    void setSidEvent(QZSidEvent *event);
    QQmlListProperty<QZDeclarativeEventItem> events();
    QQmlListProperty<QZDeclarativeEventItem> filteredEvents();

    Q_INVOKABLE QVariant data(int index, QZDeclarativeEventListModel::Roles role) const override;
    using QZDeclarativeEventListModel::data;
    int count() const override;
    void setActive(bool active) override;
    bool getActive() const override;
    bool getError() const override { return m_error; }
    QString getErrorMessage() const override;
    bool getSecurityLock() const override { return m_securityLock; }
    bool getReadOnly() const override { return m_readOnly; }

Q_SIGNALS:
    void defaultDescriptionChanged();
    void sidEventChanged();

private Q_SLOTS:
    void updateModelData();
    void updateError();
    void updateReadSecurityLock();
    void updateReadOnly();

private:
    // What one row shows, copied out of the event object's entry.
    struct Row
    {
        int id = 0;
        QVariant time;
        QString constantDescription;
        QVariant severity;
        QVariant category;
        QVariant source;
    };

    void rebuildRows();
    void connectEvent(QZSidEvent *event, bool connect);

    QPointer<QZSidEvent> m_sidEvent;
    QList<QZDeclarativeEventItem *> m_events;
    QList<QZDeclarativeEventItem *> m_filteredEvents;
    std::vector<Row> m_rows;
    bool m_error = true;
    bool m_securityLock = false;
    bool m_readOnly = false;
};

#endif // QZDECLARATIVESIDEVENTMODEL_H
