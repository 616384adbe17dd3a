#pragma once
// Shared helpers of the remote-access tests: a served tree on a real FTP
// server of a given kind.
#include "ftpserverfixture.h"
#include "messagelog.h"
#include "simulatorapplication.h"
#include "testskip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(FtpServerFixture::Kind)

namespace RemoteTest {

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The host's process as a test sets it up: settings in test mode, in INI
// files under the host's names, the host's QML types and its message log.
inline void setUpHostApplication()
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QCoreApplication::setOrganizationName(QStringLiteral("Zarvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Ostrand"));
    SimulatorApplication::registerTypes();
    MessageLog::instance();
}

// Whether a message the log holds contains the text.
inline bool messageLogged(const QString &text)
{
    MessageLog *log = MessageLog::instance();
    for (int i = 0; i < log->rowCount(); ++i) {
        if (log->data(log->index(i), Qt::DisplayRole).toString().contains(text))
            return true;
    }
    return false;
}

struct Server
{
    QTemporaryDir dir;
    std::unique_ptr<FtpServerFixture> fixture;
    QString root() const { return dir.filePath(QStringLiteral("root")); }
    QString path(const QString &remote) const { return root() + remote; }
};

inline void addServerRows()
{
    QTest::addColumn<FtpServerFixture::Kind>("kind");
    QTest::newRow("pyftpdlib") << FtpServerFixture::PyFtpdlib;
    QTest::newRow("vsftpd") << FtpServerFixture::Vsftpd;
}

// Starts a server serving the tree that fill() writes into its root.
template <class Fill>
std::unique_ptr<Server> startServer(FtpServerFixture::Kind kind, Fill fill,
                                    const FtpServerFixture::Options &options = {},
                                    const QStringList &writable = {})
{
    auto server = std::make_unique<Server>();
    QDir().mkpath(server->root());
    fill(*server);
    server->fixture = std::make_unique<FtpServerFixture>(kind);
    if (!server->fixture->start(server->root(), options)) {
        qWarning() << server->fixture->errorString();
        return {};
    }
    for (const QString &dir : writable)
        server->fixture->makeWritable(dir);
    return server;
}

// For the start of initTestCase() of a test that cannot run at all without a
// private network namespace (run-in-netns.sh) or a server of the given kind:
// it ends as skipped.
inline void requireNetworkNamespace()
{
    if (qEnvironmentVariable("OSTRAND_TEST_NETNS") != QLatin1String("1"))
        skipWholeTest(QStringLiteral("needs a private network namespace (unshare -rn)"));
}

inline void requireServer(FtpServerFixture::Kind kind)
{
    const QString reason = FtpServerFixture::missingReason(kind);
    if (!reason.isEmpty())
        skipWholeTest(reason);
}

} // namespace RemoteTest

// Skips one test function (or data row) that needs a server of the given kind.
#define REMOTE_SKIP_UNLESS(kind)                                                                 \
    do {                                                                                         \
        const QString reason_ = FtpServerFixture::missingReason(kind);                           \
        if (!reason_.isEmpty())                                                                  \
            QSKIP(qPrintable(reason_));                                                          \
    } while (false)
