#ifndef DEMORUN_H
#define DEMORUN_H

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

/*
 * The demo as a user runs it, from a test: the Pellex control simulator with
 * the demo's interface definition and values that change, ostrand with the
 * demo application and its automation hooks, and the checks of the panel
 * grab that show the demo is live.
 */
namespace DemoRun {

// The simulator's arguments for the demo definition on `port` (0: a free
// one), with the values, the alarm and the events varying.
QStringList simulatorArguments(const QString &definition, int port);

// Waits (bounded) until the simulator prints the address it listens on;
// returns the port, or 0 when it did not come up. What it printed is appended
// to `log`.
int waitForListening(QProcess &simulator, QByteArray *log, int timeoutMs = 20000);

// Runs `program` to its end (bounded): false when it did not end in time (it
// is killed then). Its merged output goes to `output`.
bool runToEnd(QProcess &process, const QString &program, const QStringList &arguments, QByteArray *output,
              int timeoutMs = 120000);

// Kills a process that still runs when the guard goes out of scope.
struct ProcessGuard
{
    QProcess &process;
    ~ProcessGuard();
};

// Pixels of `image` (inside `area`, if given) within `tolerance` of `colour`
// in each channel, fully opaque.
int countNear(const QImage &image, const QColor &colour, int tolerance, const QRect &area = QRect());

// What the grab of a live demo lacks, or an empty string: the front panel's
// bezel, the application's background, the live indicator turned green and
// the temperature's digits drawn beside its unit.
QString liveDemoProblems(const QImage &grab);

// What the grab of a demo without a control lacks, or an empty string: the
// application's background, the live indicator turned red (never green) and
// the red line at the bottom that says why.
QString noControlDemoProblems(const QImage &grab);

} // namespace DemoRun

#endif // DEMORUN_H
