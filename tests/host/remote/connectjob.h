#pragma once
// Connecting a control is a job that ends with connectFinished(), starting
// one of its applications one that ends with applicationStartFinished(): the
// tests that only need the outcome start the job and wait for that end.
#include "remoteapplication.h"
#include "remotecontrol.h"

#include <QSignalSpy>

namespace RemoteTest {

// Runs start (which starts the job) and waits for the job's end; its
// result, false when it did not start or did not end within timeoutMs.
template <class Start>
bool finishJob(RemoteControl *control, Start start, int timeoutMs = 30000)
{
    QSignalSpy finished(control, &RemoteControl::connectFinished);
    if (!start())
        return false;
    if (finished.isEmpty() && !finished.wait(timeoutMs))
        return false;
    return finished.first().first().toBool();
}

inline bool connectAndWait(RemoteControl *control, const QString &user, const QString &password)
{
    return finishJob(control, [&] { return control->connect(user, password); });
}

// With the credentials the control holds.
inline bool connectAndWait(RemoteControl *control)
{
    return finishJob(control, [&] { return control->connect(); });
}

// Starts a login and waits for its end; its result.
inline bool loginAndWait(RemoteControl *control, int timeoutMs = 30000)
{
    QSignalSpy finished(control, &RemoteControl::loginFinished);
    control->login(QString(), QString());
    if (finished.isEmpty() && !finished.wait(timeoutMs))
        return false;
    return finished.size() == 1 && finished.first().first().toBool();
}

// Starts a control's application as the window does (beginStart), waits for
// the control's job to end and completes the start with its result: whether
// the application started; false when the job did not begin or end.
inline bool startAndWait(RemoteApplication *application, int timeoutMs = 30000)
{
    RemoteControl *control = application ? application->control() : nullptr;
    if (!control)
        return false;
    QSignalSpy finished(control, &RemoteControl::applicationStartFinished);
    if (!application->beginStart())
        return false;
    if (finished.isEmpty() && !finished.wait(timeoutMs))
        return false;
    const QList<QVariant> end = finished.first();
    return end.at(0).value<RemoteApplication *>() == application
           && application->finishStart(end.at(1).toBool(), end.at(2).toString());
}

} // namespace RemoteTest
