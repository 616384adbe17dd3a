#pragma once

#include <QtCore/private/qabstractfileengine_p.h>

#include <QObject>
#include <QSharedPointer>

#include <memory>

class RemoteControlFtpFileEngineCache;

// How a folder listing is asked for: from Qt 6.8.1 with QDirListing's flags
// (QDirListing then filters the entries itself), in Qt 6.8.0 with QDir's
// filters.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 1)
using EntryFilters = QDirListing::IteratorFlags;
#elif QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
using EntryFilters = QDir::Filters;
#endif

// One file or folder of a control, served from the control's mirror: opening
// fetches the file into the mirror, reads and writes go to the local copy, and
// a changed copy is written back to the control when it is closed or flushed.
// Deleting, renaming and creating folders are refused.
class RemoteControlFtpFileEngine : public QObject, public QAbstractFileEngine
{
    Q_OBJECT
public:
    RemoteControlFtpFileEngine(const QSharedPointer<RemoteControlFtpFileEngineCache> &cache,
                               const QString &prefix, const QString &root, const QString &fileName);
    ~RemoteControlFtpFileEngine() override;

    bool open(QIODevice::OpenMode openMode,
              std::optional<QFile::Permissions> permissions = std::nullopt) override;
    bool close() override;
    bool flush() override;
    qint64 size() const override;
    qint64 pos() const override;
    bool seek(qint64 pos) override;
    bool isSequential() const override { return false; }
    bool remove() override { return false; }
    bool copy(const QString &) override { return false; }
    bool rename(const QString &) override { return false; }
    bool renameOverwrite(const QString &) override { return false; }
    bool link(const QString &) override { return false; }
    bool mkdir(const QString &, bool, std::optional<QFile::Permissions> = std::nullopt) const override
    {
        return false;
    }
    bool rmdir(const QString &, bool) const override { return false; }
    bool setSize(qint64) override { return false; }
    bool caseSensitive() const override { return true; }
    bool isRelativePath() const override { return false; }
    QStringList entryList(QDir::Filters filters, const QStringList &nameFilters) const override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 1)
    // The listing's own overload (QDirListing's flags) stays the base's.
    using QAbstractFileEngine::entryList;
#endif
    FileFlags fileFlags(FileFlags type = FileInfoAll) const override;
    bool setPermissions(uint) override { return false; }
    QString fileName(FileName file = DefaultName) const override;
    uint ownerId(FileOwner) const override { return uint(-2); }
    QString owner(FileOwner owner) const override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 1)
    // Since Qt 6.7.1 file times are QFile's own enumeration.
    using FileTime = QFile::FileTime;
    static constexpr FileTime AccessTime = QFile::FileAccessTime;
    static constexpr FileTime BirthTime = QFile::FileBirthTime;
    static constexpr FileTime MetadataChangeTime = QFile::FileMetadataChangeTime;
    static constexpr FileTime ModificationTime = QFile::FileModificationTime;
#endif
    QDateTime fileTime(FileTime time) const override;
    void setFileName(const QString &file) override;
    int handle() const override { return 0; }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    IteratorUniquePtr beginEntryList(const QString &path, EntryFilters filters,
                                     const QStringList &filterNames) override;
    IteratorUniquePtr endEntryList() override { return {}; }
#else
    Iterator *beginEntryList(QDir::Filters filters, const QStringList &filterNames) override;
    Iterator *endEntryList() override { return nullptr; }
#endif
    qint64 read(char *data, qint64 maxlen) override;
    qint64 readLine(char *data, qint64 maxlen) override;
    qint64 write(const char *data, qint64 len) override;
    bool extension(Extension, const ExtensionOption * = nullptr, ExtensionReturn * = nullptr) override
    {
        return false;
    }
    bool supportsExtension(Extension) const override { return false; }

private:
    QSharedPointer<RemoteControlFtpFileEngineCache> m_cache;
    QString m_prefix;
    QString m_root;
    QString m_remotePath;
    QString m_fileName;
    std::unique_ptr<QAbstractFileEngine> m_localEngine;
    bool m_dirty = false;
};

// A folder listing of a control, answered from the control's FTP listing.
class RemoteControlFtpFileEngineIterator : public QAbstractFileEngineIterator
{
public:
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Since Qt 6.8 the iterator is given its folder and advances in one step.
    RemoteControlFtpFileEngineIterator(const QSharedPointer<RemoteControlFtpFileEngineCache> &cache,
                                       const QString &prefix, const QString &path, EntryFilters filters,
                                       const QStringList &nameFilters);
    bool advance() override;
    bool hasNext() const;
#else
    RemoteControlFtpFileEngineIterator(const QSharedPointer<RemoteControlFtpFileEngineCache> &cache,
                                       const QString &prefix, QDir::Filters filters,
                                       const QStringList &nameFilters);
    QString next() override;
    bool hasNext() const override;
#endif
    QString currentFileName() const override;

private:
    QSharedPointer<RemoteControlFtpFileEngineCache> m_cache;
    mutable QStringList m_entries;
    mutable int m_index = -1;
    QString m_prefix;
};
