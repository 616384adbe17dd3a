/*
 * Keeps what is known of each path in four containers guarded by one mutex, which each method
 * takes itself, so none may call another while holding it. Entries and their missing-since times
 * are keyed by the lower-cased path, while the current and unchecked copies are held by the exact
 * spelling the caller passes. A check runs as beginCheck, then takeUnchecked and validate for
 * single paths, then endCheck.
 */
#include "ftpmirrorentries.h"

#include <QDateTime>

FtpUrlInfo FtpMirrorEntries::info(const QString &path) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_infos.value(keyOf(path));
}

void FtpMirrorEntries::store(const QString &path, const FtpUrlInfo &info)
{
    FtpUrlInfo stored = info;
    // The key loses letter case, so the entry's name keeps the spelling: "/Web/A.htm" is found
    // under "/web/a.htm".
    stored.setName(path);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_infos.insert(keyOf(path), stored);
    // A negative size marks a missing path; a later entry with a size drops the noted time.
    if (info.size() < 0)
        m_absentSince.insert(keyOf(path), QDateTime::currentMSecsSinceEpoch());
    else
        m_absentSince.remove(keyOf(path));
}

void FtpMirrorEntries::storeIfUnknown(const QString &path, const FtpUrlInfo &info)
{
    {
        // The lock ends with this block because store() takes the same non-recursive mutex and
        // would deadlock.
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_infos.contains(keyOf(path)))
            return;
    }
    store(path, info);
}

void FtpMirrorEntries::remove(const QString &path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_infos.remove(keyOf(path));
    m_absentSince.remove(keyOf(path));
    m_validated.removeAll(path);
}

QHash<QString, FtpUrlInfo> FtpMirrorEntries::snapshot() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The caller gets its own copy, which later changes don't touch.
    return m_infos;
}

bool FtpMirrorEntries::isValidated(const QString &path) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_validated.contains(path);
}

void FtpMirrorEntries::validate(const QString &path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_validated.contains(path))
        m_validated.append(path);
}

void FtpMirrorEntries::unvalidate(const QString &path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_validated.removeAll(path);
}

bool FtpMirrorEntries::recentlyAbsent(const QString &path, qint64 withinMs) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const FtpUrlInfo entry = m_infos.value(keyOf(path));
    // -1 stands for no noted time. With withinMs 5000 and a path noted at 10000, the answer is
    // true at 14999 and false at 15000.
    const qint64 since = m_absentSince.value(keyOf(path), -1);
    return entry.isValid() && entry.size() < 0 && since >= 0
        && QDateTime::currentMSecsSinceEpoch() - since < withinMs;
}

void FtpMirrorEntries::beginCheck(const QStringList &onDisk)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_validated.clear();
    m_unchecked = QSet<QString>(onDisk.cbegin(), onDisk.cend());
}

void FtpMirrorEntries::endCheck()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_unchecked.clear();
}

bool FtpMirrorEntries::takeUnchecked(const QString &path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Removing answers and marks in one step, so a second call for the same path gives false.
    return m_unchecked.remove(path);
}

void FtpMirrorEntries::clear()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_infos.clear();
    m_absentSince.clear();
    m_validated.clear();
    m_unchecked.clear();
}
