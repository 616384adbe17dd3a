#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class QSettings;
class RemoteApplication;
class RemoteControl;

// The list of known controls the configuration window shows and edits. It
// owns the controls, keeps the list in the per-user settings (rewritten on
// every change and every connection change), finds controls by address, and
// moves a running remote application to the other control of a redundant
// pair when the pair switches over.
class RemoteControlManager : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit RemoteControlManager(QObject *parent = nullptr);
    ~RemoteControlManager() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    virtual void serialize(QSettings *settings);
    virtual void deserialize(QSettings *settings);

    Q_INVOKABLE RemoteControl *addControl(const QString &ip);
    Q_INVOKABLE RemoteControl *addControl(RemoteControl *control);
    Q_INVOKABLE void removeControl(int index);
    void removeControl(RemoteControl *control);
    Q_INVOKABLE RemoteControl *control(int index) const;
    Q_INVOKABLE RemoteControl *control(const QString &ip) const;
    RemoteControl *control(const RemoteControl *control) const;
    Q_INVOKABLE int controlIndex(RemoteControl *control) const;
    int count() const { return int(m_controls.size()); }

    RemoteControl *connectedControl(const QString &ip, RemoteControl *source);
    bool switchoverApplication(RemoteApplication *application, const QString &ip);

public Q_SLOTS:
    void resetModel();

protected Q_SLOTS:
    void serialize();

private:
    void adopt(RemoteControl *control);

    QList<RemoteControl *> m_controls;
};
