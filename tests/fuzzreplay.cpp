// Replays the seeds and the kept findings of one fuzz target through the
// target's own entry function, in the normal (sanitizer) test build.
//
// The folders come from ZARVEL_FUZZ_REPLAY_DIRS, separated by '|'. Every file
// in them (recursively) is one row; a row passes when the entry function
// returns, since the sanitizers abort the run on any fault it makes.
//
// A fault that is kept but not mended yet is listed in a file named
// "known-faults.txt" in the input's folder, one "file name: reason" a line;
// its row is skipped with that reason instead of aborting the whole run.

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtTest>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
// Optional in a target: set up once, before the first input (it may create
// the application object itself).
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

class tst_FuzzReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replay_data();
    void replay();
};

void tst_FuzzReplay::replay_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("knownFault");
    // ZARVEL_FUZZ_REPLAY_DIRS in the environment replays other folders
    // instead (e.g. a fuzzer's working corpus, to triage it in this build).
    const QString chosen = qEnvironmentVariableIsSet("ZARVEL_FUZZ_REPLAY_DIRS")
            ? qEnvironmentVariable("ZARVEL_FUZZ_REPLAY_DIRS")
            : QStringLiteral(ZARVEL_FUZZ_REPLAY_DIRS);
    const QStringList dirs = chosen.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    int rows = 0;
    for (const QString &dir : dirs) {
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QStringList files;
        QHash<QString, QString> known;
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFileInfo(file).fileName() != QLatin1String("known-faults.txt")) {
                files.append(file);
                continue;
            }
            QFile list(file);
            if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            const QDir folder = QFileInfo(file).dir();
            while (!list.atEnd()) {
                const QString line = QString::fromUtf8(list.readLine()).trimmed();
                const qsizetype colon = line.indexOf(QLatin1Char(':'));
                if (line.startsWith(QLatin1Char('#')) || colon <= 0)
                    continue;
                known.insert(folder.filePath(line.left(colon).trimmed()), line.mid(colon + 1).trimmed());
            }
        }
        files.sort();
        for (const QString &file : std::as_const(files)) {
            QTest::newRow(qPrintable(QDir(dir).dirName() + QLatin1Char('/') + QDir(dir).relativeFilePath(file)))
                    << file << known.value(file);
            ++rows;
        }
    }
    if (rows == 0)
        QTest::newRow("empty input") << QString() << QString();
}

void tst_FuzzReplay::replay()
{
    QFETCH(QString, path);
    QFETCH(QString, knownFault);
    if (!knownFault.isEmpty())
        QSKIP(qPrintable(QStringLiteral("known fault, not mended yet: ") + knownFault));
    QByteArray bytes;
    if (!path.isEmpty()) {
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        bytes = file.readAll();
    }
    QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())),
             0);
}

int main(int argc, char **argv)
{
    // The target's own set-up first, so it can install what must come before
    // the application object; then the application, unless it made one.
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    tst_FuzzReplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "fuzzreplay.moc"
