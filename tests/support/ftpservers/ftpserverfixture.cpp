/*
 * Runs pyftpdlib or vsftpd as a child process over a folder and reports success only once that
 * process has greeted a client. start() stops the previous server, checks that the chosen one can
 * run here, then picks a port, launches the program and polls the port until the banner made for
 * this attempt comes back. When no such greeting arrives, the process is stopped and, unless the
 * caller fixed the port, another one is tried. m_process and m_configDir last as long as the
 * server and go in stop(), while the root, port and error text stay readable.
 */
#include "ftpserverfixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef FTPSERVERS_SCRIPT
#error "FTPSERVERS_SCRIPT must name pyftpserver.py"
#endif

namespace {

const char *const kPython = "/usr/bin/python3";
const char *const kVsftpd = "/usr/sbin/vsftpd";

// Gives the whole tree to one owner; true only if each change succeeded. Entries go through
// lchown, so a symbolic link changes itself and its target, perhaps outside the tree, keeps its
// owner.
bool chownTree(const QString &path, uid_t uid, gid_t gid)
{
    // Only ever a served tree: an empty or relative path would walk the
    // working folder.
    if (path.isEmpty() || QDir::isRelativePath(path) || path == QLatin1String("/"))
        return false;
    bool ok = ::chown(QFile::encodeName(path).constData(), uid, gid) == 0;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    // The call stands before "&& ok", so the walk goes on after a failure and the result still
    // shows it.
    while (it.hasNext())
        ok = ::lchown(QFile::encodeName(it.next()).constData(), uid, gid) == 0 && ok;
    return ok;
}

// Lets a server that runs as another user enter the folders (0755) and read the files (0644)
// without being able to write.
void openUpTree(const QString &path)
{
    if (path.isEmpty() || QDir::isRelativePath(path) || path == QLatin1String("/"))
        return;
    ::chmod(QFile::encodeName(path).constData(), 0755);
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        // chmod follows symbolic links, so links are skipped: otherwise the mode of a file outside
        // the tree could change.
        const QFileInfo info(entry);
        if (info.isSymLink())
            continue;
        ::chmod(QFile::encodeName(entry).constData(), info.isDir() ? 0755 : 0644);
    }
}

} // namespace

FtpServerFixture::FtpServerFixture(Kind kind) : m_kind(kind) {}

FtpServerFixture::~FtpServerFixture() { stop(); }

QString FtpServerFixture::kindName(Kind kind)
{
    return kind == PyFtpdlib ? QStringLiteral("pyftpdlib") : QStringLiteral("vsftpd");
}

// An empty result means that the server can run here; start() puts any other result into m_error.
QString FtpServerFixture::missingReason(Kind kind)
{
    if (kind == PyFtpdlib) {
        if (!QFileInfo::exists(QString::fromLatin1(kPython)))
            return QStringLiteral("/usr/bin/python3 is missing");
        // Python may be there without the module, so an import is tried: it exits with a non-zero
        // code when the module cannot be loaded.
        QProcess probe;
        probe.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
            return QStringLiteral("python3-pyftpdlib is not installed");
        return {};
    }
    if (!QFileInfo::exists(QString::fromLatin1(kVsftpd)))
        return QStringLiteral("vsftpd is not installed");
    if (::geteuid() != 0)
        return QStringLiteral("vsftpd needs root");
    if (!::getpwnam("ftp"))
        return QStringLiteral("vsftpd needs the user ftp");
    return {};
}

// The listener closes on return, which frees the port for the server but also lets another process
// take it first; the retries in start() cover that. 0 means that the address could not be bound.
quint16 FtpServerFixture::freePort(const QString &address)
{
    QTcpServer server;
    if (!server.listen(QHostAddress(address), 0))
        return 0;
    return server.serverPort();
}

bool FtpServerFixture::makeWritable(const QString &relativeDir)
{
    // Only inside the served tree of a started server.
    if (m_root.isEmpty() || relativeDir.isEmpty())
        return false;
    // cleanPath() resolves ".." before the check. With the root /srv/t, "a/../b" becomes /srv/t/b
    // and passes, while "../t2" becomes /srv/t2 and is refused, because the prefix compared is
    // "/srv/t/" with its slash.
    const QString path = QDir::cleanPath(QDir(m_root).filePath(relativeDir));
    if (!path.startsWith(m_root + QLatin1Char('/')))
        return false;
    if (!QDir().mkpath(path))
        return false;
    // start() gave the tree to root and vsftpd serves anonymous clients as the user ftp, so the
    // folder and what it holds change owner. pyftpdlib runs as the test's own user and skips this.
    if (m_kind == Vsftpd) {
        const passwd *ftp = ::getpwnam("ftp");
        if (!ftp)
            return false;
        ::chmod(QFile::encodeName(path).constData(), 0755);
        return chownTree(path, ftp->pw_uid, ftp->pw_gid);
    }
    return true;
}

// Each vsftpd start hands the tree back to root, so folders opened with makeWritable() must be
// opened again after a restart.
bool FtpServerFixture::start(const QString &root, const Options &options)
{
    stop();
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        m_error = QStringLiteral("no folder to serve");
        return false;
    }
    m_root = QDir(root).absolutePath();
    m_address = options.address;
    m_error.clear();
    const QString missing = missingReason(m_kind);
    if (!missing.isEmpty()) {
        m_error = missing;
        return false;
    }
    // Only a missing greeting leads to another round, and only when the port was chosen here; a
    // port given in the options gets a single try.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = options.port ? options.port : freePort(m_address);
        // The greeting names this start, so that a server another test
        // started on the same port in the meantime is not taken for ours.
        m_banner = "Zarvel test server "
                   + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        // Its own process group, so that stopping it also stops the session
        // processes vsftpd forks; and it goes with the test process even
        // when that one crashes.
        m_process->setChildProcessModifier([] {
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        if (m_kind == PyFtpdlib) {
            // Options left at their defaults add no argument, and a password is passed only along
            // with a user name.
            QStringList arguments{QStringLiteral(FTPSERVERS_SCRIPT), QStringLiteral("--root"), m_root,
                                  QStringLiteral("--port"), QString::number(m_port)};
            if (!options.user.isEmpty())
                arguments << QStringLiteral("--user") << options.user << QStringLiteral("--password")
                          << options.password;
            if (options.hostile)
                arguments << QStringLiteral("--hostile");
            if (!options.stall.isEmpty())
                arguments << QStringLiteral("--stall") << options.stall;
            if (!options.transferLog.isEmpty())
                arguments << QStringLiteral("--transfer-log") << options.transferLog;
            if (!options.stallWhen.isEmpty())
                arguments << QStringLiteral("--stall-when") << options.stallWhen;
            if (!options.loginLog.isEmpty())
                arguments << QStringLiteral("--login-log") << options.loginLog;
            if (options.rate > 0)
                arguments << QStringLiteral("--rate") << QString::number(options.rate);
            arguments << QStringLiteral("--banner") << QString::fromLatin1(m_banner);
            // pyftpdlib listens on 127.0.0.1 in the script; other addresses
            // come from the options.
            if (m_address != QLatin1String("127.0.0.1"))
                arguments << QStringLiteral("--address") << m_address;
            m_process->start(QString::fromLatin1(kPython), arguments);
        } else {
            if (m_root.isEmpty() || m_root == QLatin1String("/")) {
                m_error = QStringLiteral("no folder to serve");
                return false;
            }
            // Owned by root with these modes, the tree can be read but not written by the
            // anonymous user. vsftpd refuses to serve an anonymous root that its user can write
            // to.
            openUpTree(m_root);
            chownTree(m_root, 0, 0);
            m_configDir = std::make_unique<QTemporaryDir>();
            const QString empty = m_configDir->filePath(QStringLiteral("empty"));
            QDir().mkpath(empty);
            ::chmod(QFile::encodeName(empty).constData(), 0755);
            const QString configPath = m_configDir->filePath(QStringLiteral("vsftpd.conf"));
            QFile config(configPath);
            if (!config.open(QIODevice::WriteOnly)) {
                m_error = QStringLiteral("cannot write the vsftpd configuration");
                return false;
            }
            // The last arg() fills three places in one pass, so a "%" sequence inside a path is
            // not taken for a later placeholder. background=NO keeps vsftpd in the foreground, so
            // the process id QProcess knows stays the server's and stop() can signal its group.
            const QString text = QStringLiteral(
                "listen=YES\nlisten_ipv6=NO\nlisten_address=%1\nlisten_port=%2\nbackground=NO\n"
                "secure_chroot_dir=%3\npam_service_name=vsftpd\nanonymous_enable=YES\n"
                "no_anon_password=YES\nanon_root=%4\nlocal_enable=NO\nwrite_enable=YES\n"
                "anon_upload_enable=YES\nanon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
                "anon_umask=022\nfile_open_mode=0666\nseccomp_sandbox=NO\nisolate=NO\n"
                "isolate_network=NO\nmax_clients=200\nmax_per_ip=200\nuse_localtime=NO\n"
                "xferlog_enable=NO\nsyslog_enable=NO\nvsftpd_log_file=/dev/null\n"
                "idle_session_timeout=600\ndata_connection_timeout=300\nftpd_banner=%5\n")
                .arg(m_address).arg(m_port).arg(empty, m_root, QString::fromLatin1(m_banner));
            config.write(text.toUtf8());
            // Closing writes out the buffered text, which must be on disk before vsftpd reads it.
            config.close();
            ::chown(QFile::encodeName(configPath).constData(), 0, 0);
            ::chmod(QFile::encodeName(configPath).constData(), 0600);
            m_process->start(QString::fromLatin1(kVsftpd), {configPath});
        }
        // A program that cannot be launched would fail on another port too, so this ends without a
        // retry.
        if (!m_process->waitForStarted(10000)) {
            m_error = QStringLiteral("%1 does not start").arg(kindName(m_kind));
            m_process.reset();
            return false;
        }
        if (waitForGreeting(20000))
            return true;
        // stop() destroys the process object, so its output is read first for the error text.
        const QString output = QString::fromLocal8Bit(m_process->readAll());
        stop();
        m_error = QStringLiteral("%1 did not answer on port %2: %3")
                      .arg(kindName(m_kind)).arg(m_port).arg(output);
        if (options.port)
            break;
    }
    return false;
}

bool FtpServerFixture::waitForGreeting(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running)
            return false;
        QTcpSocket socket;
        socket.connectToHost(m_address, m_port);
        if (socket.waitForConnected(500)) {
            QByteArray greeting;
            // The greeting may come in pieces, so reading goes on until a line has ended; a second
            // of silence ends this poll.
            while (!greeting.contains('\n') && socket.waitForReadyRead(1000))
                greeting += socket.readAll();
            // 220 is the FTP reply for a ready server, and the banner tells this server from
            // another on the same port.
            if (greeting.startsWith("220") && greeting.contains(m_banner))
                return true;
        }
        // The server is another process with nothing to signal here: poll
        // its port, a bounded number of times.
        QThread::msleep(50);
    }
    return false;
}

// Does nothing without a process, so start() and the destructor call it unconditionally. The
// configuration folder goes last, since the server may use it until it has ended.
void FtpServerFixture::stop()
{
    if (!m_process)
        return;
    // processId() is 0 once the process has ended, so the id is kept for the signals below. The
    // child leads its own group, so the negated id reaches the whole group.
    const qint64 pid = m_process->processId();
    if (pid > 0) {
        ::kill(-pid_t(pid), SIGTERM);
        if (!m_process->waitForFinished(5000)) {
            ::kill(-pid_t(pid), SIGKILL);
            m_process->waitForFinished(5000);
        }
        // Session processes of the group outlive their parent for a moment.
        ::kill(-pid_t(pid), SIGKILL);
    }
    m_process.reset();
    m_configDir.reset();
}
