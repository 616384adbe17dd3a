#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the program on SIGTERM and SIGINT as closing its window does: the
// signal handler only writes a byte into a pipe (all it may safely do), and
// the event loop, on its own turn, reads it and quits. main() then returns
// normally, so every object's cleanup runs (a control's mirror and the
// downloads it was writing are deleted). One instance at a time, on the
// application's thread; a second signal while the first is handled does
// the same.
class QuitOnSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

    // Whether the handlers are in place.
    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // A signal came; the event loop quits right after.
    void received(int signalNumber);

private:
    void readSignal();

    int m_fds[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};
