#pragma once
// Connecting a control is a job that ends with connectFinished(): the tests
// that only need its outcome start it and wait for that end.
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

} // namespace RemoteTest
