#pragma once

#include <QObject>

class QSocketNotifier;

namespace velotta {

// Turns SIGINT and SIGTERM into a queued Qt signal, so that stopping runs as ordinary main-thread
// code (the handler only writes a byte to a pipe). After the first one the default action is back:
// a second Ctrl-C ends the process at once. One instance per process.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // False when the signals could not be taken over (they keep their default action).
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void stopRequested(int signal);

private:
    void readSignal();

    int m_readEnd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace velotta
