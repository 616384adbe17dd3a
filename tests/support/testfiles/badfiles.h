#ifndef BADFILES_H
#define BADFILES_H

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

/*
 * Files a program must refuse to read: a device that never ends, a FIFO that
 * never answers, a huge sparse file, a folder and a link to a device. Each
 * comes with the words its refusal must hold.
 */
namespace BadFiles {

struct BadFile
{
    const char *name;
    QString path;
    QString reason;
};

inline const QString notRegular = QStringLiteral("not a regular file");

// Makes the files in dir (those that need it) and lists them all.
inline QList<BadFile> make(const QTemporaryDir &dir)
{
    QList<BadFile> files;
    files.append({"device", QStringLiteral("/dev/zero"), notRegular});
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 || QFile::exists(fifo))
        files.append({"fifo", fifo, notRegular});
    const QString sparse = dir.filePath(QStringLiteral("sparse"));
    QFile huge(sparse);
    if (huge.open(QIODevice::WriteOnly) && huge.resize(qint64(64) * 1024 * 1024 * 1024))
        files.append({"huge sparse file", sparse, QStringLiteral("larger than")});
    files.append({"folder", dir.path(), notRegular});
    const QString link = dir.filePath(QStringLiteral("link-to-device"));
    if (QFile::link(QStringLiteral("/dev/zero"), link))
        files.append({"link to a device", link, notRegular});
    return files;
}

/*
 * Guards a call that might open a FIFO for reading and block for ever: after
 * the grace time it opens the FIFO for writing and closes it again, which
 * ends the reader's wait with an empty file. released() then tells that the
 * call had hung.
 */
class FifoWatchdog
{
public:
    explicit FifoWatchdog(const QString &fifo, std::chrono::milliseconds grace = std::chrono::seconds(5))
        : m_path(QFile::encodeName(fifo))
    {
        m_thread = std::thread([this, grace] {
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto deadline = std::chrono::steady_clock::now() + grace;
            while (!m_done) {
                if (m_wake.wait_until(lock, deadline) == std::cv_status::timeout && !m_done) {
                    // Keep opening until the reader has let go.
                    while (!m_done) {
                        const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
                        if (fd >= 0) {
                            m_released = true;
                            ::close(fd);
                        }
                        m_wake.wait_for(lock, std::chrono::milliseconds(50));
                    }
                }
            }
        });
    }
    ~FifoWatchdog() { stop(); }
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

    // Ends the watch; true when the guarded call had to be released.
    bool stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_released;
    }

private:
    QByteArray m_path;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_released{false};
};

} // namespace BadFiles

#endif // BADFILES_H
