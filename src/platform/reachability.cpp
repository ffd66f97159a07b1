#include "platform/reachability.h"

#include "platform/logging.h"

#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace velotta {

Reachability::Reachability(bool online, QObject* parent)
    : QObject(parent)
    , m_online(online) {}

void Reachability::setOnline(bool online) {
    if (online == m_online)
        return;
    m_online = online;
    emit onlineChanged(online);
    if (online)
        emit cameOnline();
}

QCoro::Task<bool> Reachability::waitOnline(std::chrono::milliseconds bound) {
    if (m_online)
        co_return true;
    QPointer<Reachability> self(this);
    // One timer ends the wait: at the bound, when the network comes back, or when this object goes
    // away (awaiting the object's own signal would then never resume).
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer); // the bound is a promise, not a hint
    const auto now = [&wake] { wake.start(0); };
    connect(this, &Reachability::cameOnline, &wake, now);
    connect(this, &QObject::destroyed, &wake, now);
    wake.start(bound);
    co_await wake; // the timer's own awaiter: no signal arguments to bind
    co_return self && self->m_online;
}

} // namespace velotta
