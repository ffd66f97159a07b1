#pragma once

#include <QObject>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velotta {

// Cancels one job: the job checks isCancelled() between steps, and its waits end early.
class CancelFlag : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel() {
        if (!m_cancelled) {
            m_cancelled = true;
            emit cancelled();
        }
    }

    // Waits for duration on the calling thread's event loop; false when the flag was raised first.
    static QCoro::Task<bool> sleep(std::chrono::milliseconds duration, std::shared_ptr<CancelFlag> flag);

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

} // namespace velotta
