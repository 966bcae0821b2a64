// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace kanetoki {

// Turns the requests to end the program that come from outside (a kill, Ctrl+C in a terminal, the
// terminal or the session going away) into a Qt signal on the main thread, so they end the program
// the way its own menu does and nothing is lost. One per process: a second one stays inactive.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    enum Source
    {
        Terminate = 0x1, // SIGTERM: a kill, a service manager stopping the session
        Interrupt = 0x2, // SIGINT: Ctrl+C in the terminal it was started from
        HangUp = 0x4 // SIGHUP: that terminal closed, a logout
    };
    Q_ENUM(Source)
    Q_DECLARE_FLAGS(Sources, Source)

    explicit TerminationSignals(Sources sources, QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether the requests reach this object (false for a second one, or when the system refused).
    bool isActive() const { return m_active; }

Q_SIGNALS:
    // Once for every request, in the order they came.
    void requested(kanetoki::TerminationSignals::Source source);

private:
    void readPending();

    bool m_active = false;
    Sources m_installed;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TerminationSignals::Sources)

} // namespace kanetoki
