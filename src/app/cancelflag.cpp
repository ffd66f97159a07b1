#include "app/cancelflag.h"

#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace velotta {

namespace {
// Turns "the timer fired" and "the flag was raised" into one signal to wait for.
class Race : public QObject {
    Q_OBJECT
signals:
    void done(bool elapsed);
};
} // namespace

QCoro::Task<bool> CancelFlag::sleep(std::chrono::milliseconds duration, std::shared_ptr<CancelFlag> flag) {
    if (flag->isCancelled()) {
        co_return false;
    }
    Race race;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &race, [&race] { emit race.done(true); });
    QObject::connect(flag.get(), &CancelFlag::cancelled, &race, [&race] { emit race.done(false); });
    timer.start(duration);
    co_return co_await qCoro(&race, &Race::done);
}

} // namespace velotta

#include "cancelflag.moc"
