#pragma once

#include "application.h"

#include "remotecontrol.h"

#include <QtQml/qqmlregistration.h>

// A GUI application stored on a control. Its file path names the GUI
// definition file through the control's file-engine prefix ("/" + address +
// control path), so the base record's loading works unchanged on the remote
// files; its settings file is the one beside it on the control, which the
// panel window reads when the application starts and the session then works
// on a copy of (ApplicationView::setupViewer). It belongs to its control
// (its parent); starting and stopping it also starts and stops the control's
// file serving.
class RemoteApplication : public Application
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(RemoteControl *control READ control CONSTANT)
    Q_PROPERTY(bool applicationSourceNotPresent READ applicationSourceNotPresent CONSTANT)
public:
    // The number that names this class in stored records ("Type").
    static constexpr int RecordType = 65538;

    Q_INVOKABLE RemoteApplication();
    RemoteApplication(const QString &name, const QString &filePath);
    RemoteApplication(const RemoteApplication &other);
    ~RemoteApplication() override;

    QString description() const override;
    void serialize(QSettings *settings) override;
    void deserialize(QSettings *settings) override;
    bool isValid() const override;
    QString name() const override;
    bool isAvailable() const override;
    bool canStop() const override;
    // Refused (said in the message log): a control's application starts
    // only as the job below.
    bool start() override;
    bool stop() override;
    // The start as a job: the control brings the files on a worker and ends
    // with its applicationStartFinished(); then finishStart() with its
    // result completes the start here. False when the job could not begin
    // (said in the message log).
    bool beginStart();
    bool finishStart(bool ok, const QString &error);

    RemoteControl *control() const;
    bool applicationSourceNotPresent() const { return m_applicationSourceNotPresent; }
    void setApplicationSourceNotPresent(bool notPresent) { m_applicationSourceNotPresent = notPresent; }

private:
    bool m_applicationSourceNotPresent = false;
};
