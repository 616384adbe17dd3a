#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A real FTP server on loopback for tests: pyftpdlib or vsftpd, serving a
// folder on a free port, stopped with the fixture. A test skips when the
// server's program is missing (missingReason() names it).
class FtpServerFixture
{
public:
    enum Kind { PyFtpdlib, Vsftpd };

    struct Options
    {
        QString user;       // pyftpdlib only; empty: anonymous
        QString password;
        bool hostile = false; // pyftpdlib only: listings point out of their folder
        QString stall;      // pyftpdlib only: commands naming this get no reply
        QString transferLog; // pyftpdlib only: every file sent is appended here, a line each
        int rate = 0;       // pyftpdlib only: bytes per second files are sent at (0: no limit)
        QString address = QStringLiteral("127.0.0.1");
        quint16 port = 0;   // 0: a free port
        // pyftpdlib only: while this file exists no command gets a reply; each
        // one swallowed is appended to it, a line each.
        QString stallWhen;
        // pyftpdlib only: the user name of every login tried is appended
        // here, a line each ("anonymous" for an anonymous one).
        QString loginLog;
    };

    explicit FtpServerFixture(Kind kind);
    ~FtpServerFixture();
    FtpServerFixture(const FtpServerFixture &) = delete;
    FtpServerFixture &operator=(const FtpServerFixture &) = delete;

    static QString kindName(Kind kind);
    static QString missingReason(Kind kind);

    // Serves root (an existing folder). Returns false with errorString() set
    // when the server does not come up.
    bool start(const QString &root, const Options &options);
    bool start(const QString &root) { return start(root, Options()); }
    void stop();

    // Makes a folder under root (relative path, after start()) writable for
    // the server's anonymous user; the rest of the tree stays read-only for
    // vsftpd. Anything outside the served tree is refused.
    bool makeWritable(const QString &relativeDir);

    Kind kind() const { return m_kind; }
    quint16 port() const { return m_port; }
    QString root() const { return m_root; }
    QString errorString() const { return m_error; }

    static quint16 freePort(const QString &address = QStringLiteral("127.0.0.1"));

private:
    bool waitForGreeting(int timeoutMs);

    Kind m_kind;
    QString m_root;
    QString m_address;
    QString m_error;
    QByteArray m_banner;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_configDir;
};
