#pragma once

#include "ftpurlinfo.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>

// What a control's mirror knows of the control's paths: the last probe or
// listing entry of each (letter case ignored, as the control's paths are
// compared), which mirrored copies count as current, when a path was last
// found missing, and the copies a check of the mirror has yet to reach. Any
// thread may use it; each call is whole.
class FtpMirrorEntries
{
public:
    // The entry of a path; invalid when none is known.
    FtpUrlInfo info(const QString &path) const;
    // Keeps an entry under the path's name; one that says the path is
    // missing notes when.
    void store(const QString &path, const FtpUrlInfo &info);
    // The same, unless an entry is known already.
    void storeIfUnknown(const QString &path, const FtpUrlInfo &info);
    // Forgets the path's entry, and its copy counts as current no more.
    void remove(const QString &path);
    QHash<QString, FtpUrlInfo> snapshot() const;

    bool isValidated(const QString &path) const;
    void validate(const QString &path);
    void unvalidate(const QString &path);

    // Whether the path's entry says it is missing, found so less than
    // withinMs ago.
    bool recentlyAbsent(const QString &path, qint64 withinMs) const;

    // A check of the copies found in the mirror begins: none counts as
    // current until checked.
    void beginCheck(const QStringList &onDisk);
    void endCheck();
    // Whether the path was a copy the check had yet to reach (it is no more).
    bool takeUnchecked(const QString &path);

    void clear();

private:
    static QString keyOf(const QString &path) { return path.toLower(); }

    mutable std::mutex m_mutex;
    QHash<QString, FtpUrlInfo> m_infos;
    QHash<QString, qint64> m_absentSince;
    QStringList m_validated;
    QSet<QString> m_unchecked;
};
