#include "app/phonepairing.h"

#include <QPointer>

namespace velotta {

namespace {
const QString pairingFallback = QStringLiteral("Couldn't reach Velotta. Check your connection.");
} // namespace

PhonePairing::PhonePairing(VelottaAPI api, Clock now, Timing timing, SignedIn signedIn, QObject* parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_now(std::move(now))
    , m_timing(timing)
    , m_signedIn(std::move(signedIn)) {}

PhonePairing::~PhonePairing() {
    if (m_job) {
        m_job->cancel();
    }
}

template <typename T> void PhonePairing::assign(T& field, T value, void (PhonePairing::*changed)()) {
    if (field == value) {
        return;
    }
    field = std::move(value);
    emit(this->*changed)();
}

void PhonePairing::setJob(std::shared_ptr<CancelFlag> job) {
    const bool wasRunning = isRunning();
    m_job = std::move(job);
    if (wasRunning != isRunning()) {
        emit runningChanged();
    }
}

void PhonePairing::start() {
    if (m_job && !m_job->isCancelled()) {
        return; // one pairing loop at a time
    }
    run();
}

void PhonePairing::stop() {
    if (m_job) {
        m_job->cancel();
        setJob(nullptr);
    }
}

void PhonePairing::clear() {
    assign(m_pairing, std::optional<VelottaAPI::Pairing>(), &PhonePairing::pairingChanged);
    assign(m_pairError, std::optional<QString>(), &PhonePairing::pairErrorChanged);
}

QCoro::Task<> PhonePairing::run() {
    if (m_job) {
        m_job->cancel();
    }
    const auto job = std::make_shared<CancelFlag>();
    setJob(job);
    QPointer<PhonePairing> self(this);
    // However the loop ends, a later start() may begin a new one.
    struct Release {
        QPointer<PhonePairing> self;
        std::shared_ptr<CancelFlag> job;
        ~Release() {
            if (self && self->m_job == job) {
                self->setJob(nullptr);
            }
        }
    } release{self, job};
    const double margin = std::chrono::duration<double>(m_timing.pairingMargin).count();

    while (self && !m_signedIn() && !job->isCancelled()) {
        std::optional<SignInError> failure;

        if (!m_pairing || m_pairing->expiresAt - m_now() < margin) {
            auto started = co_await m_api.startPairing();
            if (!self) {
                co_return;
            }
            if (started) {
                assign(m_pairing, std::optional(started.value()), &PhonePairing::pairingChanged);
                assign(m_pairError, std::optional<QString>(), &PhonePairing::pairErrorChanged);
            } else {
                failure = started.error();
            }
        }

        if (!failure) {
            if (!m_pairing) {
                continue;
            }
            auto polled = co_await m_api.poll(*m_pairing);
            if (!self) {
                co_return;
            }
            if (!polled) {
                failure = polled.error();
            } else {
                switch (polled.value().kind()) {
                case VelottaAPI::PairPoll::Kind::signedIn:
                    if (m_completion) {
                        co_await m_completion(*polled.value().session());
                    }
                    co_return;
                case VelottaAPI::PairPoll::Kind::waiting:
                    assign(m_pairError, std::optional<QString>(), &PhonePairing::pairErrorChanged);
                    if (!co_await CancelFlag::sleep(m_timing.pollInterval, job)) {
                        co_return; // left the pairing view: the pairing stays for next time
                    }
                    break;
                case VelottaAPI::PairPoll::Kind::expired:
                    assign(m_pairing, std::optional<VelottaAPI::Pairing>(), &PhonePairing::pairingChanged);
                    break;
                }
            }
        }

        if (failure) {
            const QString message = failure->message();
            assign(m_pairError, std::optional(message.isEmpty() ? pairingFallback : message),
                   &PhonePairing::pairErrorChanged);
            co_await CancelFlag::sleep(m_timing.errorBackoff, job); // cancelling only cuts it short
        }
    }
}

} // namespace velotta
