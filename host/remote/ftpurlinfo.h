#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What the control's FTP server tells about one path: the FTP client's probes
// and listings produce it, the mirror cache keeps it. A default-constructed
// entry is invalid ("nothing known"); a valid entry of size -1 marks a path
// that does not exist on the control.
class FtpUrlInfo
{
public:
    FtpUrlInfo() = default;
    FtpUrlInfo(const QString &name, int permissions, const QString &owner, const QString &group,
               qint64 size, const QDateTime &lastModified, const QDateTime &lastRead,
               bool isDir, bool isFile, bool isSymLink, bool isWritable, bool isReadable,
               bool isExecutable);

    bool isValid() const { return m_valid; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    int permissions() const { return m_permissions; }
    QString owner() const { return m_owner; }
    QString group() const { return m_group; }
    qint64 size() const { return m_size; }
    QDateTime lastModified() const { return m_lastModified; }
    QDateTime lastRead() const { return m_lastRead; }
    bool isDir() const { return m_isDir; }
    bool isFile() const { return m_isFile; }
    bool isSymLink() const { return m_isSymLink; }
    bool isWritable() const { return m_isWritable; }
    bool isReadable() const { return m_isReadable; }
    bool isExecutable() const { return m_isExecutable; }

    // One line of a unix "ls -l" style LIST reply. Gives an invalid entry for
    // anything that is not a plain entry of the listed folder: totals, garbage,
    // and names that could lead out of it (".", "..", "/", names holding a "/"
    // or a control character).
    static FtpUrlInfo fromListLine(const QString &line, const QDate &today = QDate(),
                                    bool checkName = true);

    // Every usable entry of a LIST reply (LF or CRLF line ends).
    static QList<FtpUrlInfo> parseListing(const QByteArray &listing, const QDate &today = QDate());

    // True for a single path segment that stays inside its folder.
    static bool isSafeEntryName(const QString &name);

private:
    QString m_name;
    QString m_owner;
    QString m_group;
    QDateTime m_lastModified;
    QDateTime m_lastRead;
    qint64 m_size = 0;
    int m_permissions = 0;
    bool m_valid = false;
    bool m_isDir = false;
    bool m_isFile = false;
    bool m_isSymLink = false;
    bool m_isWritable = false;
    bool m_isReadable = false;
    bool m_isExecutable = false;
};
