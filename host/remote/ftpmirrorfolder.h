#pragma once

#include <mutex>
#include <QString>

// The folder of this machine that mirrors one control's files: where a
// control path lies in it, where a download is written before it takes its
// file's place, and how many bytes the mirror may hold.
//
// The folder is named after the control's address inside the user's cache
// location. Mirrors of one control alive in this process share it: the first
// to be made empties what an earlier run left, the last to go deletes it.
//
// Control paths are absolute; every path is cleaned first, and a path that
// would leave the folder (".." above the root) is refused.
class FtpMirrorFolder
{
public:
    // Downloads are bounded: a file larger than maxFileBytes(), or one that
    // would take the mirror past maxMirrorBytes(), is not downloaded. The
    // per-user settings "Mirror/MaxFileSize" and "Mirror/MaxSize" (bytes)
    // give the limits when the folder is made.
    static constexpr qint64 DefaultMaxFileBytes = qint64(256) << 20;
    static constexpr qint64 DefaultMaxMirrorBytes = qint64(2) << 30;

    explicit FtpMirrorFolder(const QString &key);
    ~FtpMirrorFolder();
    FtpMirrorFolder(const FtpMirrorFolder &) = delete;
    FtpMirrorFolder &operator=(const FtpMirrorFolder &) = delete;

    // Empty for a key that names no folder (no address): there is no mirror.
    QString root() const { return m_root; }
    QString localPath(const QString &remotePath) const;
    QString remotePathOf(const QString &localPath) const;
    // The file a download of remotePath is written to before it takes the
    // mirrored copy's place: beside that copy, inside the mirror, numbered
    // apart from other downloads running at the same time. Null when the path
    // is refused or names the mirror folder itself, which is never a file.
    QString temporaryPath(const QString &remotePath) const;

    // The control path a caller's path stands for: cleaned, absolute; null
    // when it would climb above the root or holds control characters.
    static QString cleanRemotePath(const QString &path);
    // The folder a cleaned control path lies in ("/" at the top).
    static QString parentOf(const QString &remotePath);
    // Deletes a file, a link or a folder with everything in it; a link is
    // removed itself, what it points at is never touched. True when nothing
    // is left.
    static bool removeTree(const QString &path);
    // Deletes the whole mirror.
    bool clear();

    qint64 maxFileBytes() const { return m_maxFileBytes; }
    qint64 maxMirrorBytes() const { return m_maxMirrorBytes; }
    // The bytes of the files in the mirror: counted once, then kept up to
    // date by the downloads (noteReplaced); forgetBytes() makes the next call
    // count again.
    qint64 bytes();
    void forgetBytes();
    void noteReplaced(qint64 oldSize, qint64 newSize);
    // The bytes a download that replaces a file of replacedBytes may write:
    // what the mirror's limit leaves beside the files and what downloads under
    // way have reserved. A download reserves what it may write until it ends.
    qint64 room(qint64 replacedBytes);
    void reserve(qint64 bytes);
    void release(qint64 bytes);

private:
    QString m_root;
    qint64 m_maxFileBytes = DefaultMaxFileBytes;
    qint64 m_maxMirrorBytes = DefaultMaxMirrorBytes;
    mutable std::mutex m_mutex; // guards the byte counts
    qint64 m_bytes = -1;    // -1: to be counted again
    qint64 m_reservedBytes = 0;
};
