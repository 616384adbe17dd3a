/*
 * Turns SIGTERM and SIGINT into an ordinary end of the event loop. The handler sends the signal
 * number as one byte through a socket pair; a notifier on the other end calls readSignal(), which
 * emits received() and then quits. The file-scope descriptor joins the two sides and also marks
 * that an instance is active.
 */
#include "quitonsignals.h"

#include "hostlogging.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end the handler writes to; -1 while no instance exists.
volatile sig_atomic_t s_writeFd = -1;

void onSignal(int number)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const int fd = s_writeFd;
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(number);
        // Nothing to do when the pipe is full: a quit is on its way already.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

const int kSignals[] = {SIGTERM, SIGINT};

} // namespace

QuitOnSignals::QuitOnSignals(QObject *parent) : QObject(parent)
{
    // An instance that stops here keeps a null notifier, so its destructor leaves the handlers and
    // descriptor of an active one alone.
    if (s_writeFd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds) != 0) {
        qCWarning(lcOstrandApp) << "SIGTERM and SIGINT end the program without its cleanup";
        return;
    }
    ::fcntl(m_fds[0], F_SETFL, ::fcntl(m_fds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(m_fds[1], F_SETFL, ::fcntl(m_fds[1], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::readSignal);
    // Set before the handlers are installed, so the first signal already finds a descriptor.
    s_writeFd = m_fds[1];
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals()
{
    if (!m_notifier)
        return;
    // Handlers go first: one running after the close could write to a closed or reused descriptor.
    for (const int number : kSignals)
        ::signal(number, SIG_DFL);
    s_writeFd = -1;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void QuitOnSignals::readSignal()
{
    unsigned char byte = 0;
    int number = 0;
    // Empties the socket, so signals that pile up cause one quit; the last one is reported.
    while (::read(m_fds[0], &byte, 1) == 1)
        number = byte;
    if (number == 0)
        return;
    qCInfo(lcOstrandApp) << "Signal" << number << "received: ending as a closed window does";
    Q_EMIT received(number);
    QCoreApplication::quit();
}
