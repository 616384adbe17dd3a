#ifndef QZDECLARATIVEAAEVENTMANAGER_H
#define QZDECLARATIVEAAEVENTMANAGER_H

#include "qtzarvelqml_export.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QZDeclarativeEventListModel;

/*
 * An event screen: holds one event list model (its last event-model child,
 * or the one set), keeps it active exactly while the screen is visible and
 * offers the state the screen's QML needs: the model's lock, error and
 * read-only state, the edited flag and the current row. The buttons that act
 * on events are attached through EventManagerButtons; the functions they call
 * are the screen's QML's own.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAAEventManager : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AAEventManager)
    Q_PROPERTY(QZDeclarativeEventListModel *model READ getModel WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool securityLock READ getSecurityLock NOTIFY securityLockChanged)
    Q_PROPERTY(bool readOnly READ getReadOnly WRITE setReadOnly NOTIFY readOnlyChanged)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)
    Q_PROPERTY(bool edited READ getEdited WRITE setEdited NOTIFY editedChanged)
    Q_PROPERTY(int currentIndex READ getCurrentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY errorChanged)
    Q_MOC_INCLUDE("qzdeclarativeeventlistmodel.h")

public:
    explicit QZDeclarativeAAEventManager(QQuickItem *parent = nullptr);

    QZDeclarativeEventListModel *getModel() const;
    void setModel(QZDeclarativeEventListModel *model);
    bool getSecurityLock() const;
    bool getReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool getError() const;
    QString getErrorMessage() const;
    bool getEdited() const { return m_edited; }
    void setEdited(bool edited);
    int getCurrentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);

Q_SIGNALS:
    void securityLockChanged();
    void modelChanged();
    void readOnlyChanged(bool readOnly);
    void errorChanged();
    void editedChanged(bool edited);
    void currentIndexChanged();

protected:
    void childEvent(QChildEvent *event) override;
    void componentComplete() override;

private Q_SLOTS:
    void updateActive();
    void updateReadOnly();

private:
    QZDeclarativeEventListModel *lastModelChild() const;
    void takeModel(QZDeclarativeEventListModel *model);

    QPointer<QZDeclarativeEventListModel> m_model;
    bool m_readOnly = true;
    bool m_readOnlyRequested = true;
    bool m_edited = false;
    int m_currentIndex = 0;
};

#endif // QZDECLARATIVEAAEVENTMANAGER_H
