#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace kanetoki {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the GUI thread, so a logout or a kill closes the
// window the ordinary way and the list is saved instead of lost. One instance per process.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool isActive() const { return m_notifier != nullptr; }

private:
    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace kanetoki
