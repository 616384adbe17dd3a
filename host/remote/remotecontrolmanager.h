#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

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

    // Moves a running remote application to the control at ip (the other
    // member of a redundant pair), which joins the list when it is not in it
    // and connects with the first control's credentials when it has none.
    // Nothing waits for that connection: the move is made once the control
    // has connected; the files the application needs there (its event log)
    // come on a worker, and then it ends with switchoverFinished(). True when the
    // switchover started; false when there is nothing to move, or it failed
    // at once (said in the message log).
    bool switchoverApplication(RemoteApplication *application, const QString &ip);
    // Drops the switchovers under way: no move and no switchoverFinished()
    // follows for them (the application was stopped, or another started).
    void cancelSwitchovers();

Q_SIGNALS:
    // A switchover ended: ok when the application moved to the control.
    void switchoverFinished(RemoteApplication *application, bool ok);

public Q_SLOTS:
    void resetModel();

protected Q_SLOTS:
    void serialize();

private:
    struct Switchover;
    void adopt(RemoteControl *control);
    void finishSwitchover(Switchover *switchover);
    void endActivation(Switchover *switchover, bool ok, const QString &error);
    std::unique_ptr<Switchover> takeSwitchover(Switchover *switchover);
    bool moveApplication(RemoteApplication *application, RemoteControl *newControl);

    QList<RemoteControl *> m_controls;
    std::vector<std::unique_ptr<Switchover>> m_switchovers;
};
