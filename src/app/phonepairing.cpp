#include "app/phonepairing.h"

#include <QPointer>
#include <algorithm>

namespace velotta {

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

std::chrono::milliseconds PhonePairing::backoff() const {
    auto wait = m_timing.errorBackoff;
    for (int i = 1; i < m_failures && wait < m_timing.backoffLimit; ++i) {
        wait *= 2;
    }
    return std::min(wait, m_timing.backoffLimit);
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
        // A failure that carries no message for the rider (an answer that looks like an expiry
        // while the pairing is still valid: a server error or an approval without tokens).
        bool quietFailure = false;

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
                    m_failures = 0;
                    if (m_completion) {
                        co_await m_completion(*polled.value().session());
                    }
                    co_return;
                case VelottaAPI::PairPoll::Kind::waiting:
                    m_failures = 0;
                    assign(m_pairError, std::optional<QString>(), &PhonePairing::pairErrorChanged);
                    if (!co_await m_sleep(m_timing.pollInterval, job)) {
                        co_return; // left the pairing view: the pairing stays for next time
                    }
                    break;
                case VelottaAPI::PairPoll::Kind::expired: {
                    // Only a pairing that has run out is replaced at once; an early "expired"
                    // replaces it after a wait, so a failing server is not asked in a tight loop.
                    const bool ranOut = m_pairing->expiresAt - m_now() < margin;
                    assign(m_pairing, std::optional<VelottaAPI::Pairing>(), &PhonePairing::pairingChanged);
                    quietFailure = !ranOut;
                    break;
                }
                }
            }
        }

        if (failure || quietFailure) {
            ++m_failures;
            if (failure) {
                const QString message = failure->message();
                assign(m_pairError,
                       std::optional(message.isEmpty() ? tr("Couldn't reach Velotta. Check your connection.")
                                                       : message),
                       &PhonePairing::pairErrorChanged);
            }
            co_await m_sleep(backoff(), job); // cancelling only cuts it short
            if (!self) {
                co_return;
            }
        }
    }
}

} // namespace velotta
