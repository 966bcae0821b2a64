/*
 * Carries POSIX signals into the Qt event loop through a pipe: the handler writes the signal
 * number as one byte, and a socket notifier wakes readPipe(), which emits signalled().
 */
#include "SignalWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kanetoki {

namespace {

int pipeFds[2] = {-1, -1};

extern "C" void onSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

} // namespace

SignalWatcher::SignalWatcher(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent)
{
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the loop in readPipe()
    // ends once the pipe is empty.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("kotodoke: pipe for signals");
        return;
    }
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::readPipe);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : signalNumbers) {
        if (::sigaction(s, &action, nullptr) == 0)
            m_signals.append(s);
    }
}

SignalWatcher::~SignalWatcher()
{
    // Default actions come back before the pipe closes, so no later signal writes to a closed
    // descriptor.
    for (int s : std::as_const(m_signals))
        std::signal(s, SIG_DFL);
    if (pipeFds[0] >= 0) {
        delete m_notifier;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        pipeFds[0] = pipeFds[1] = -1;
    }
}

void SignalWatcher::readPipe()
{
    unsigned char byte = 0;
    while (::read(pipeFds[0], &byte, 1) == 1)
        Q_EMIT signalled(byte);
}

} // namespace kanetoki
