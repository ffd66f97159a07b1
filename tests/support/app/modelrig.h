#pragma once

#include "app/appmodel.h"
#include "app/ridebook.h"
#include "core/ridersession.h"
#include "support/fakebackend.h"
#include "support/fakeclock.h"
#include "support/memorystore.h"
#include "support/ridefolder.h"
#include "support/scriptedserver.h"

#include <QByteArrayView>
#include <QSemaphore>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace velotta {
class LoginItem;
class Preferences;
} // namespace velotta

namespace velotta::test {

// The real app model on stand-ins, for the windows' tests and pictures: the sign-in and pairing
// requests go to a scripted server, uploads to the fake backend, the session to memory; the clock
// is the test's, the rides folder, settings, ledger and autostart entry live in a throwaway folder.
// Each helper below brings the model into a state through the model's own inputs (typed fields,
// server answers, passes) and waits until the model shows it; false when it never does.
class ModelRig {
public:
    // A signed-in rider's address in these tests.
    static QString riderEmail() { return QStringLiteral("rider@example.com"); }

    // A store holding `stored` (nothing unless given).
    explicit ModelRig(std::optional<RiderSession> stored = std::nullopt);
    ~ModelRig();
    ModelRig(const ModelRig&) = delete;
    ModelRig& operator=(const ModelRig&) = delete;

    FakeClock clock;
    std::unique_ptr<ScriptedServer> server = std::make_unique<ScriptedServer>();
    RideFolder folder;
    QTemporaryDir data;
    FakeBackend backend;
    std::shared_ptr<MemoryStore> store;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<LoginItem> loginItem;
    std::unique_ptr<AppModel> model;
    // The rides of the model's folder, as the app hands them to its windows.
    std::unique_ptr<RideBook> book;

    // The model, built on first use (signed out unless the store holds a session); the store has
    // answered its start-up lookup when it returns.
    AppModel& make();
    // What make() builds the model on, read from the members as they stand: a test changes the
    // timings or adds its fakes (a wake monitor, the network's reachability) and builds with that.
    AppModel::Services services(bool autoStart = false) const;
    // The model on those services. Without the start-up pass it returns once the store has answered
    // the start-up lookup; with it, the test waits for the pass itself (it may be over by then).
    AppModel& make(AppModel::Services services);
    AppModel& make(AppModel::Services services, bool waitForStore);
    // A finished ride named so, finished an hour before now.
    void addRide(const QString& name);
    // A pairing's answer, with its link on velotta.test unless given.
    QByteArray pairingReply(const QString& code, double secondsLeft, const QString& link = QString()) const;

    // ---- Signed in ----
    // A rider signed in at start-up (a stored session, with or without an address) whose first pass
    // sent `rides` rides; open at login as asked.
    bool signedIn(std::optional<QString> email = riderEmail(), int rides = 3, bool openAtLogin = true);
    // A pass sending `total` new rides, held while ride `done` (from 0) is on its way: the model says
    // "Sending … done + 1 of total" until release() or the rig's end.
    bool sending(int done, int total);
    void release();
    // A new ride finds the server unreachable: the model says the rides wait.
    bool offline();
    // A pass that sends whatever waits.
    bool pass();
    // The system refuses the autostart entry: asking to open at login changes nothing.
    bool refuseLoginItem();

    // ---- Signing in ----
    // The e-mail form, with the address typed.
    bool emailForm(const QString& address = QString());
    // The code step for the address (the server took the request), after a wrong code when asked;
    // `code` is then what the field holds.
    bool codeStep(const QString& code = QString(), bool afterWrongCode = false);
    // The password step of the review account.
    bool passwordStep(const QString& password = QString());
    // The code is right: signed in as the typed address, and the first pass over.
    bool verifyCode();
    // The next pairing the window asks for shows link; its polls wait. Without it the pairing
    // request is never answered and the window keeps its busy mark.
    void offerPairing(const QString& link);
    // As offerPairing, but the first poll finds the connection cut: the link stays with an error.
    void offerPairingThenFail(const QString& link);

    // ---- What the model was asked ----
    // From here on the counts below start at nothing.
    void markRequests();
    // Requests since the mark whose path starts with path.
    int requestsTo(QByteArrayView path) const;
    int codeRequests() const { return requestsTo("/auth/v1/otp"); }
    int verifyRequests() const {
        return requestsTo("/auth/v1/verify") + requestsTo("/auth/v1/token?grant_type=password");
    }
    int pairingStarts() const { return m_pairingStarts; }
    int pairingStops() const { return m_pairingStops; }
    int passesFinished() const { return m_passes; }

private:
    void addRide();
    bool runPass();

    QByteArray m_oldConfigHome;
    bool m_hadConfigHome = false;
    QByteArray m_oldReviewEmail;
    bool m_hadReviewEmail = false;
    int m_rideCount = 0;
    qsizetype m_mark = 0;
    int m_pairingStarts = 0;
    int m_pairingStops = 0;
    int m_passes = 0;
    std::shared_ptr<QSemaphore> m_hold = std::make_shared<QSemaphore>();
};

} // namespace velotta::test
