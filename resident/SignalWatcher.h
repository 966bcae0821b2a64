#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

namespace kanetoki {

// Turns SIGTERM and SIGINT into a Qt signal on the main thread (through a pipe the handler writes
// to), so they end the program the way End does. One per process.
class SignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SignalWatcher(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~SignalWatcher() override;

Q_SIGNALS:
    void signalled(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    QList<int> m_signals;
};

} // namespace kanetoki
