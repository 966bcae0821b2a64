/*
 * Carries a signal from its handler to the GUI thread: the handler writes one byte into a socket
 * pair, and a notifier on the other end runs the callback from the event loop. The descriptors are
 * globals because a handler gets no object pointer. The pair exists before the handlers are
 * installed, and the handlers are reset before it is closed, so a handler does not meet a closed
 * descriptor.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kanetoki {

namespace {

int g_signalFds[2] = {-1, -1};

void onUnixSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; the GUI thread does the rest.
    [[maybe_unused]] const ssize_t written = ::write(g_signalFds[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent)
    , m_onSignal(std::move(onSignal))
{
    // A second instance, or a failed socketpair, leaves m_notifier null; the destructor then
    // leaves handlers and descriptors alone.
    if (g_signalFds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
        return;
    ::fcntl(g_signalFds[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(g_signalFds[1], buffer, sizeof buffer) == static_cast<ssize_t>(sizeof buffer)) { }
        if (m_onSignal)
            m_onSignal();
    });

    struct sigaction action = {};
    action.sa_handler = onUnixSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    ::close(g_signalFds[0]);
    ::close(g_signalFds[1]);
    g_signalFds[0] = g_signalFds[1] = -1;
}

} // namespace kanetoki
