// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kanetoki {

namespace {

// The handler writes the signal's number into a pipe; the main thread reads it from there. Both
// ends are non-blocking, so the handler never waits and the reader stops when it is empty.
int pipeFds[2] = {-1, -1};
QSocketNotifier* notifier = nullptr;

extern "C" void onSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

struct Mapping
{
    TerminationSignals::Source source;
    int signalNumber;
};
constexpr Mapping mappings[] = {
    {TerminationSignals::Terminate, SIGTERM},
    {TerminationSignals::Interrupt, SIGINT},
    {TerminationSignals::HangUp, SIGHUP},
};

} // namespace

TerminationSignals::TerminationSignals(Sources sources, QObject* parent)
    : QObject(parent)
{
    if (pipeFds[0] >= 0)
        return; // another one has them
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "%s: pipe for signals: %s\n", program_invocation_short_name, std::strerror(errno));
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    m_active = true;
    notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const Mapping& m : mappings) {
        if (sources.testFlag(m.source) && ::sigaction(m.signalNumber, &action, nullptr) == 0)
            m_installed |= m.source;
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_active)
        return;
    for (const Mapping& m : mappings) {
        if (m_installed.testFlag(m.source))
            std::signal(m.signalNumber, SIG_DFL);
    }
    delete notifier;
    notifier = nullptr;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TerminationSignals::readPending()
{
    unsigned char byte = 0;
    while (::read(pipeFds[0], &byte, 1) == 1) {
        for (const Mapping& m : mappings) {
            if (m.signalNumber == byte)
                Q_EMIT requested(m.source);
        }
    }
}

} // namespace kanetoki
