#pragma once

#include "app/cancelflag.h"
#include "backend/velottaapi.h"
#include "core/instant.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velotta {

// Signing in with the phone app: a pairing offered as a QR code and polled until the phone approves.
class PhonePairing : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString pairingLink READ pairingLink NOTIFY pairingChanged)
    Q_PROPERTY(QString pairingCode READ pairingCode NOTIFY pairingChanged)
    Q_PROPERTY(QString pairError READ pairErrorText NOTIFY pairErrorChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    struct Timing {
        std::chrono::milliseconds pollInterval{2'000};
        // The first wait after a failure; each further failure in a row doubles it, up to the limit.
        std::chrono::milliseconds errorBackoff{5'000};
        std::chrono::milliseconds backoffLimit{60'000};
        std::chrono::milliseconds pairingMargin{15'000}; // a pairing closer to expiry is replaced
    };
    // Waits on the event loop; false when the job was cancelled first. Tests step a fake clock.
    using Sleeper = std::function<QCoro::Task<bool>(std::chrono::milliseconds, std::shared_ptr<CancelFlag>)>;

    // Stores the approved session and applies the sign-in; the loop ends once it resolves.
    using Completion = std::function<QCoro::Task<>(RiderSession session)>;
    // Whether a rider is signed in already: the loop ends at its next turn.
    using SignedIn = std::function<bool()>;

    PhonePairing(VelottaAPI api, Clock now, Timing timing, SignedIn signedIn, QObject* parent = nullptr);
    ~PhonePairing() override;

    void setCompletion(Completion completion) { m_completion = std::move(completion); }
    void setSleeper(Sleeper sleeper) { m_sleep = std::move(sleeper); }

    const std::optional<VelottaAPI::Pairing>& pairing() const { return m_pairing; }
    QString pairingLink() const { return m_pairing ? m_pairing->link : QString(); }
    QString pairingCode() const { return m_pairing ? m_pairing->code : QString(); }
    const std::optional<QString>& pairError() const { return m_pairError; }
    QString pairErrorText() const { return m_pairError.value_or(QString()); }
    bool isRunning() const { return m_job != nullptr; }

    // Runs the loop until the rider is signed in or stop() is called. A second run cancels the first.
    QCoro::Task<> run();
    // After any completed sign-in: no pairing, no message.
    void clear();

public slots:
    // Starts the loop unless one runs already.
    void start();
    // Ends the loop at its next wait; the pairing stays for a later start while it is valid.
    void stop();

signals:
    void pairingChanged();
    void pairErrorChanged();
    void runningChanged();

private:
    template <typename T> void assign(T& field, T value, void (PhonePairing::*changed)());
    void setJob(std::shared_ptr<CancelFlag> job);
    // The wait after the current run of failures.
    std::chrono::milliseconds backoff() const;

    VelottaAPI m_api;
    Clock m_now;
    Timing m_timing;
    SignedIn m_signedIn;
    Completion m_completion;
    Sleeper m_sleep = &CancelFlag::sleep;
    int m_failures = 0; // in a row
    std::shared_ptr<CancelFlag> m_job;
    std::optional<VelottaAPI::Pairing> m_pairing;
    std::optional<QString> m_pairError;
};

} // namespace velotta
