#ifndef QZDECLARATIVEEVENTLOGMODEL_H
#define QZDECLARATIVEEVENTLOGMODEL_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativeeventlistmodel.h"
#include "qzeventlogfile.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QSet>
#include <QUrl>

#include <vector>
#include <QtQml/qqmlregistration.h>

/*
 * The control's event-log file as a list model, page by page: the file is
 * indexed once (one offset per cacheSize lines), and the rows a view asks for
 * are parsed in a window of three blocks around them. While active the file is
 * watched (or polled where it cannot be watched); lines appended to it are
 * indexed from where the last pass stopped and inserted as rows, while a file
 * that shrank or was replaced is indexed anew.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeEventLogModel : public QZDeclarativeEventListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EventLogModel)
    Q_PROPERTY(QUrl logFile READ getLogFile WRITE setLogFile NOTIFY logFileChanged)
    Q_PROPERTY(bool reversedOrder READ getReversedOrder WRITE setReversedOrder NOTIFY reversedOrderChanged)
    Q_PROPERTY(int cacheSize READ getCacheSize WRITE setCacheSize NOTIFY cacheSizeChanged)

public:
    explicit QZDeclarativeEventLogModel(QObject *parent = nullptr);
    ~QZDeclarativeEventLogModel() override;

    QUrl getLogFile() const { return m_logFile; }
    void setLogFile(const QUrl &logFile);
    bool getReversedOrder() const { return m_reversedOrder; }
    void setReversedOrder(bool reversedOrder);
    int getCacheSize() const { return m_eventCacheSize; }
    void setCacheSize(int cacheSize);

    Q_INVOKABLE QVariant data(int index, QZDeclarativeEventListModel::Roles role) const override;
    using QZDeclarativeEventListModel::data;
    int count() const override { return m_count; }
    void setActive(bool active) override;
    bool getActive() const override;
    bool getError() const override { return m_error; }
    QString getErrorMessage() const override;
    bool getSecurityLock() const override { return false; }
    bool getReadOnly() const override { return true; }

    Q_INVOKABLE QString info() const;

    // For tests and hosts that want a quicker poll where watching fails.
    void setPollInterval(int ms) { m_pollInterval = qMax(1, ms); }
    int pollInterval() const { return m_pollInterval; }
    int cacheLoadCount() const { return m_eventCacheUpdateCounter; }
    bool isPolling() const { return m_pollTimerId != 0; }

Q_SIGNALS:
    void logFileChanged();
    void reversedOrderChanged();
    void cacheSizeChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private Q_SLOTS:
    void fileWatcherEvent(const QString &path);

private:
    struct FileState
    {
        bool exists = false;
        qint64 size = -1;
        QDateTime lastModified;
        quint64 device = 0;
        quint64 inode = 0;
    };

    QString localPath() const;
    static FileState fileState(const QString &path);
    void setError(bool error, const QString &message);
    void reload();
    // Brings the rows up to date with the file: appended lines only when the
    // indexed part is unchanged, else a full reload.
    void refresh();
    bool indexAppended(const FileState &state);
    void resetIndex();
    bool loadData(int line, bool force);
    // True the first time a line is to be warned about.
    bool firstWarning(int line);
    void updateFileWatcher();
    void startPolling();
    void stopPolling();
    bool fileDiffers() const;

    std::vector<QZEventLogEntry> m_cache;
    int m_eventCacheSize = 10;
    int m_eventCacheUpdateCounter = 0;
    int m_cachedIndex = -1;
    int m_first = -1;
    int m_last = -1;
    QUrl m_logFile;
    QDateTime m_lastModified;
    qint64 m_fileSize = -1;
    quint64 m_fileDevice = 0;
    quint64 m_fileInode = 0;
    // The last bytes of the indexed part, to tell an append from a rewrite.
    QByteArray m_tail;
    QZEventLogIndexer m_index;
    int m_count = 0;
    // Lines of the indexed file already warned about as malformed.
    QSet<int> m_warnedLines;
    bool m_reversedOrder = true;
    bool m_active = false;
    bool m_error = true;
    QString m_errorMessage;
    QFileSystemWatcher m_watcher;
    bool m_fileSeen = false;
    int m_pollTimerId = 0;
    int m_pollInterval = 3000;
};

#endif // QZDECLARATIVEEVENTLOGMODEL_H
