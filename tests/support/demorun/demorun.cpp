/*
 * Drives the demo's processes and judges screen grabs of it. The process helpers start a program,
 * follow its output and make sure that it does not outlive its use. The grab checks count pixels
 * close to known colours, mostly in boxes placed relative to the application's background, and
 * return the problems found joined by semicolons; an empty string means that the grab passed.
 */
#include "demorun.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace DemoRun {

namespace {
// Colours of the demo's QML (examples/demo/main.qml).
const QColor kBackground(QStringLiteral("#0d1b2a"));
const QColor kLive(QStringLiteral("#30d050"));
const QColor kError(QStringLiteral("#e5484d"));

// The application's area in the grab: the bounding box of its background.
QRect applicationArea(const QImage &image)
{
    // A null rectangle united with a pixel becomes that pixel, so the first match sets the box and
    // later ones widen it. With no match it stays null with width 0, which the callers' width
    // tests catch.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && qAbs(c.red() - kBackground.red()) <= 4
                && qAbs(c.green() - kBackground.green()) <= 4 && qAbs(c.blue() - kBackground.blue()) <= 4)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}
} // namespace

QStringList simulatorArguments(const QString &definition, int port)
{
    return {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(port),
            QStringLiteral("--sid"), definition,
            QStringLiteral("--vary"), QStringLiteral("Demo.Temperature"),
            QStringLiteral("--vary"), QStringLiteral("Demo.Pressure"),
            QStringLiteral("--vary"), QStringLiteral("Demo.Runs"),
            QStringLiteral("--vary"), QStringLiteral("Demo.Alarm"),
            QStringLiteral("--vary-interval"), QStringLiteral("100"),
            QStringLiteral("--event"), QStringLiteral("Demo.Events:1,4"), QStringLiteral("--event-time"),
            QStringLiteral("--vary-events"), QStringLiteral("--verbose")};
}

int waitForListening(QProcess &simulator, QByteArray *log, int timeoutMs)
{
    static const QRegularExpression listening(QStringLiteral("listening on [0-9.]+:(\\d+)"));
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        *log += simulator.readAll();
        // The whole log is matched again each time, since one read may end in the middle of the
        // line.
        const QRegularExpressionMatch match = listening.match(QString::fromLatin1(*log));
        if (match.hasMatch())
            return match.captured(1).toInt();
        if (simulator.state() == QProcess::NotRunning)
            return 0;
        // Short waits let QProcess take in output and state changes without an event loop, and
        // overrun the deadline by about 100 ms at most.
        simulator.waitForReadyRead(100);
    }
    return 0;
}

// True means only that the process ended in time; the exit code is left to the caller. Output is
// appended, and a failed start adds its error text there.
bool runToEnd(QProcess &process, const QString &program, const QStringList &arguments, QByteArray *output,
              int timeoutMs)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        *output += process.errorString().toUtf8();
        return false;
    }
    const bool finished = process.waitForFinished(timeoutMs);
    *output += process.readAll();
    if (!finished) {
        // Killing is asynchronous, so the wait lets the process really end before the caller
        // reuses or destroys the object.
        process.kill();
        process.waitForFinished(10000);
    }
    return finished;
}

ProcessGuard::~ProcessGuard()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(10000);
    }
}

// The tolerance applies to each channel, inclusive: red 48 with tolerance 6 accepts 42 to 54. A
// null area means the whole image; one wholly outside it counts 0.
int countNear(const QImage &image, const QColor &colour, int tolerance, const QRect &area)
{
    const QRect box = area.isNull() ? image.rect() : (area & image.rect());
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance && c.alpha() == 255)
                ++count;
        }
    }
    return count;
}

QString liveDemoProblems(const QImage &grab)
{
    if (grab.isNull())
        return QStringLiteral("no grab");
    const QImage image = grab.convertToFormat(QImage::Format_ARGB32);
    QStringList problems;
    if (countNear(image, kBackground, 4) <= 10000)
        problems << QStringLiteral("application background missing");
    if (countNear(image, kLive, 6) <= 40)
        problems << QStringLiteral("live indicator not green");
    const QColor bezel = image.pixelColor(6, image.height() / 2); // between the edge and the soft keys
    // The application background has green 27, so a grab where it reaches the edge fails here.
    if (!(bezel.alpha() == 255 && bezel.green() < 120 && bezel.green() > 40))
        problems << QStringLiteral("no bezel at the panel's edge: ") + bezel.name();
    // The temperature (white, right-aligned 20 px from the application's right
    // edge, 40 to 66 px from its top) reads "<digits> °C": the unit alone takes
    // the last 25 px or so, so white in the 60 px before that means digits.
    const QRect area = applicationArea(image);
    // With the right edge at x = 399 this covers x 289 to 348, leaving the unit and the margin
    // outside.
    const QRect digits(area.right() - 110, area.top() + 40, 60, 26);
    if (area.width() < 200 || countNear(image, Qt::white, 80, digits) < 10)
        problems << QStringLiteral("no temperature value drawn");
    return problems.join(QStringLiteral("; "));
}

QString noControlDemoProblems(const QImage &grab)
{
    if (grab.isNull())
        return QStringLiteral("no grab");
    const QImage image = grab.convertToFormat(QImage::Format_ARGB32);
    QStringList problems;
    const QRect area = applicationArea(image);
    // The boxes below are placed from this area, so nothing further can be judged without it.
    if (area.width() < 200)
        return QStringLiteral("application background missing");
    // Here a single green pixel is a failure, while the live check wants more than 40.
    if (countNear(image, kLive, 6) > 0)
        problems << QStringLiteral("live indicator green");
    // The live dot: 14 px, 4 px inside the bottom-right corner.
    const QRect dot(area.right() - 20, area.bottom() - 20, 20, 20);
    // A 14 px disc has about 150 pixels, so 40 leaves room for blended edges.
    if (countNear(image, kError, 12, dot) < 40)
        problems << QStringLiteral("live indicator not red");
    // The status line: red text along the bottom, left of the dot.
    const QRect line(area.left(), area.bottom() - 28, area.width() - 24, 28);
    // The box ends 24 px before the right edge and the dot's begins at 20, so the dot's red cannot
    // pass for text. The wider tolerance admits the blended edges of letters.
    if (countNear(image, kError, 60, line) < 30)
        problems << QStringLiteral("no status line drawn");
    return problems.join(QStringLiteral("; "));
}

} // namespace DemoRun
