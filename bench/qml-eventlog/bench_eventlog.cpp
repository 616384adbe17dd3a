// The event-log model on a file of a million lines (~100 MB, generated into a
// temporary folder): opening it and showing its first and last page, against
// a plain line count of the same file; then appending lines to the followed
// file and showing them, on that file and on one a tenth of its size in turn. Peak
// memory (VmHWM) is printed before and after opening.
//
//   bench_eventlog [lines]        (default 1000000)

#include "qzdeclarativeeventlogmodel.h"
#include "roundstats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int pageRows = 20;

QByteArray line(int n)
{
    // About 100 bytes, as a control writes them.
    char buffer[160];
    const int size = std::snprintf(buffer, sizeof buffer,
                                   "2021-Mar-%02d %02d:%02d:%02d.%03d,Module%03d,Event %07d: pressure above limit in "
                                   "circuit,unused,%d\n",
                                   n % 28 + 1, n / 3600 % 24, n / 60 % 60, n % 60, n % 1000, n % 997, n, n % 5);
    return QByteArray(buffer, size);
}

bool generate(const QString &path, int from, int count, QIODevice::OpenMode mode)
{
    QFile file(path);
    if (!file.open(mode))
        return false;
    QByteArray chunk;
    for (int n = from; n < from + count; ++n) {
        chunk += line(n);
        if (chunk.size() > (1 << 20)) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.write(chunk) == chunk.size();
}

// Reads the file and counts its newlines: the least any indexing must do.
qint64 countLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 lines = 0;
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got <= 0)
            break;
        const char *p = buffer.constData();
        const char *end = p + got;
        while ((p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p))))) {
            ++lines;
            ++p;
        }
    }
    return lines;
}

long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &row : status.readAll().split('\n')) {
        if (row.startsWith("VmHWM:"))
            return row.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void showPage(const QZDeclarativeEventLogModel &model, int first)
{
    for (int row = first; row < std::min(first + pageRows, model.rowCount()); ++row) {
        for (int role = QZDeclarativeEventListModel::Id; role <= QZDeclarativeEventListModel::TBXSource; ++role)
            (void)model.data(row, QZDeclarativeEventListModel::Roles(role));
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Appends `count` lines to the followed file and waits until the model shows
// them; returns the milliseconds from the write to the new rows being read.
double appendAndShow(QZDeclarativeEventLogModel &model, const QString &path, int from, int count)
{
    const int before = model.rowCount();
    QEventLoop loop;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &loop, [&] {
        if (model.rowCount() >= before + count)
            loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    generate(path, from, count, QIODevice::Append);
    loop.exec();
    showPage(model, 0); // reversed order: the new lines are the first page
    const double elapsed = ms(timer);
    if (model.rowCount() != before + count)
        std::printf("  ! append not seen: %d rows, expected %d\n", model.rowCount(), before + count);
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString big = dir.filePath(QStringLiteral("ae_eventlog.csv"));
    const QString small = dir.filePath(QStringLiteral("small.csv"));
    if (!generate(big, 0, lines, QIODevice::WriteOnly) || !generate(small, 0, lines / 10, QIODevice::WriteOnly))
        return 1;
    const qint64 bytes = QFile(big).size();
    std::printf("event-log file: %d lines, %.1f MB\n", lines, double(bytes) / 1e6);
    countLines(big); // warm the page cache for both contenders

    const long rssBefore = peakRssKb();
    std::vector<double> counts, opens, firstPages, lastPages;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        const qint64 counted = countLines(big);
        counts.push_back(ms(timer));
        if (counted != lines)
            std::printf("  ! line count %lld\n", static_cast<long long>(counted));

        QZDeclarativeEventLogModel model;
        timer.restart();
        model.setLogFile(QUrl::fromLocalFile(big));
        opens.push_back(ms(timer));
        if (model.rowCount() != lines)
            std::printf("  ! model has %d rows\n", model.rowCount());
        timer.restart();
        showPage(model, 0);
        firstPages.push_back(ms(timer));
        timer.restart();
        showPage(model, model.rowCount() - pageRows);
        lastPages.push_back(ms(timer));
    }
    const double count = median(counts);
    const double open = median(opens);
    BenchRounds::Series countSeries, openSeries;
    for (size_t i = 0; i < counts.size(); ++i) {
        countSeries.add(counts[i]);
        openSeries.add(opens[i] + firstPages[i] + lastPages[i]);
    }
    std::printf("plain line count:          %8.1f ms\n", count);
    std::printf("open (index the file):     %8.1f ms  (%.2fx the line count)\n", open, open / count);
    std::printf("first page (%d rows):      %8.3f ms\n", pageRows, median(firstPages));
    std::printf("last page (%d rows):       %8.3f ms\n", pageRows, median(lastPages));
    std::printf("open + first + last page:  %8.1f ms  (%.2fx the line count; round by round %s)\n",
                open + median(firstPages) + median(lastPages),
                (open + median(firstPages) + median(lastPages)) / count,
                openSeries.over(countSeries).text(2).constData());
    std::printf("peak RSS before opening:   %8ld kB\n", rssBefore);
    std::printf("peak RSS after opening:    %8ld kB  (file %.0f kB)\n", peakRssKb(), double(bytes) / 1024);

    // Following the file: appends of 100 lines to the large and the small
    // file, taking turns, so both see the same moments of a busy machine.
    const QString paths[] = {big, small};
    QZDeclarativeEventLogModel followers[2];
    int starts[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        followers[k].setLogFile(QUrl::fromLocalFile(paths[k]));
        followers[k].setActive(true);
        showPage(followers[k], 0);
        starts[k] = followers[k].rowCount();
    }
    BenchRounds::Series appends[2];
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 2; ++i) {
            const int k = (i + round) % 2;
            appends[k].add(appendAndShow(followers[k], paths[k], starts[k] + round * 100, 100));
        }
    }
    for (int k = 0; k < 2; ++k) {
        QElapsedTimer timer;
        timer.start();
        followers[k].setCacheSize(11); // a full indexing pass, for comparison
        const double full = ms(timer);
        std::printf("append 100 lines to %8.1f MB, show them: %s ms (median (min-max) of 5, incl. file watch);"
                    " full re-index %7.1f ms\n",
                    double(QFile(paths[k]).size()) / 1e6, appends[k].text(2).constData(), full);
    }
    std::printf("append to the large file / to the small one, round by round: %s\n",
                appends[0].over(appends[1]).text(2).constData());
    std::printf("peak RSS at the end:       %8ld kB\n", peakRssKb());
    return 0;
}
