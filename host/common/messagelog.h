#ifndef MESSAGELOG_H
#define MESSAGELOG_H

#include <QAbstractListModel>
#include <QAtomicInt>
#include <QMutex>
#include <QStringList>
#include <QVector>
#include <QtQml/qqmlregistration.h>

/*
 * The host's list of user-visible messages and its single progress indicator.
 *
 * One process-wide instance (instance()) serves every part of the host through
 * the static log*Global* functions. Rows are timestamped text, oldest first,
 * only ever appended. Progress has one current owner at a time; an owner that
 * begins while another holds it suspends the other, and ending resumes the
 * most recently suspended owner. A lock keeps other owners out.
 *
 * Every message is also written to the logging category "ostrand.messages":
 * severity Debug at debug level only (turn it on with QT_LOGGING_RULES) and
 * without a row, the others at info level.
 *
 * Thread safety: any thread may log. The rows are guarded by one mutex and the
 * progress state by another; the two are never held together, and no signal
 * is emitted while either is held. The model itself changes only on the
 * thread it lives in: rows logged from another thread are queued and handed
 * over in batches, so a flood of lines neither loses any nor blocks the GUI.
 */
class MessageLog : public QAbstractListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MessageLog)
    QML_UNCREATABLE("MessageLog provides enumerations only and cannot be instantiated.")
    Q_PROPERTY(float progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressMessage READ progressMessage NOTIFY progressChanged)

public:
    enum Severity { Information = 0, Warning = 1, Error = 2, Debug = 3 };
    Q_ENUM(Severity)

    enum Progress { Done = -1, Busy = 1000 };
    Q_ENUM(Progress)

    explicit MessageLog(QObject *parent = nullptr);
    ~MessageLog() override;

    static MessageLog *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    float progress() const;
    QString progressMessage() const;

    // The text of every row, oldest first (a copy, safe from any thread).
    QStringList rows() const;

    Q_INVOKABLE void logMessage(const QString &message, MessageLog::Severity severity = Information);
    Q_INVOKABLE void beginLogProgress(const QObject *owner, bool lock = false);
    Q_INVOKABLE void endLogProgress(const QObject *owner);
    Q_INVOKABLE void logProgress(float progress, const QString &message = QString(),
                                 const QObject *owner = nullptr);

    static void logGlobalMessage(const QString &message, Severity severity = Information);
    static void beginLogGlobalProgress(const QObject *owner, bool lock = false);
    static void endLogGlobalProgress(const QObject *owner);
    static void logGlobalProgress(float progress, const QString &message = QString(),
                                  const QObject *owner = nullptr);

    // The row text for a message logged at the given local time.
    static QString formatRow(const QString &message, const QTime &time);

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void progressChanged(float progress);

private:
    void publishPendingRows();
    void installApplicationFilter();

    struct SuspendedOwner
    {
        const QObject *owner;
        float progress;
        QString message;
    };

    // Guards m_rows and m_pendingRows.
    mutable QMutex m_rowsMutex;
    QStringList m_rows;
    QStringList m_pendingRows;
    QAtomicInt m_publishQueued;

    // Guards every member below.
    mutable QMutex m_progressMutex;
    float m_progress = Done;
    QString m_progressMessage;
    const QObject *m_owner = nullptr;
    bool m_ownerLock = false;
    QVector<SuspendedOwner> m_suspended;

    QAtomicInt m_filterInstalled;
};

#endif // MESSAGELOG_H
