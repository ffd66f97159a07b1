#include "support/app/modelrig.h"

#include "platform/loginitem.h"
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace velotta::test {

namespace {

using Response = ScriptedServer::Response;

// Sets an environment variable for the rig's life; false when it was unset before.
bool replaceVariable(const char* name, const QByteArray& value, QByteArray& old) {
    const bool had = qEnvironmentVariableIsSet(name);
    // qgetenv gives an empty array for an unset variable and for an empty one alike, so only the
    // flag read above tells them apart on restore.
    old = qgetenv(name);
    qputenv(name, value);
    return had;
}

void restoreVariable(const char* name, bool had, const QByteArray& old) {
    if (had) {
        qputenv(name, old);
    } else {
        qunsetenv(name);
    }
}

QByteArray tokenReply(const QString& access, const QString& email) {
    return QJsonDocument(QJsonObject{{"access_token", access},
                                     {"refresh_token", "r" + access},
                                     {"expires_in", 3600},
                                     {"user", QJsonObject{{"email", email}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

ModelRig::ModelRig(std::optional<RiderSession> stored)
    : store(std::make_shared<MemoryStore>(std::move(stored))) {
    // The autostart entry goes under XDG_CONFIG_HOME; the review account's address is the tests'.
    m_hadConfigHome = replaceVariable(
        "XDG_CONFIG_HOME", QFile::encodeName(data.filePath(QStringLiteral("config"))), m_oldConfigHome);
    m_hadReviewEmail = replaceVariable("VELOTTA_REVIEW_EMAIL", "review@velotta.test", m_oldReviewEmail);
    // Both variables are replaced before the login entry and the model are created, so neither can
    // pick up the machine's own values.
    preferences = std::make_shared<Preferences>(data.filePath(QStringLiteral("settings.ini")));
    preferences->setZwiftFolderPath(folder.path());
    loginItem = std::make_shared<LoginItem>(QStringLiteral("test.velotta.modelrig"),
                                            QStringList{QStringLiteral("/opt/velotta/velotta-sync")});
    // A request nobody scripted stays unanswered: the window shows it as under way.
    server->setFallback(Response::hang());
}

ModelRig::~ModelRig() {
    if (model) {
        // A ride held by sending() keeps its pass running; without this the wait below would use
        // up its 30 seconds.
        release();
        model->phonePairing()->stop();
        // Requests still waiting for an answer end with the server's connections, not at their
        // time-out; the pass in hand finishes before the model goes.
        server.reset();
        if (!QTest::qWaitFor([this] { return !model->isRunning() && !model->signInFlow()->working(); },
                             30'000)) {
            qWarning("the model was still busy at the end of the test");
        }
        QCoro::waitFor(model->shutdown());
        // The book was built on the model's engine and attached to the model, so it goes first.
        book.reset();
        model.reset();
    }
    // Runs even when no model was built, since the constructor has replaced both variables in any
    // case.
    restoreVariable("VELOTTA_REVIEW_EMAIL", m_hadReviewEmail, m_oldReviewEmail);
    restoreVariable("XDG_CONFIG_HOME", m_hadConfigHome, m_oldConfigHome);
}

// Builds only once: a later call returns the same model and does not read the members again.
AppModel& ModelRig::make() {
    if (model) {
        return *model;
    }
    return make(services());
}

AppModel::Services ModelRig::services(bool autoStart) const {
    AppModel::Services s(
        VelottaAPI(server->url(), QStringLiteral("anon-key")).withTimeout(30s).withClock(clock.clock()));
    s.store = store;
    // The model gets a copy of the backend, while sending() and offline() script uploads through
    // backend.state, so the copy has to share that state.
    s.syncBackend = std::make_shared<FakeBackend>(backend);
    s.ledgerPath = data.filePath(QStringLiteral("Velotta/sent.json"));
    s.preferences = preferences;
    s.loginItem = loginItem;
    s.homeDirectory = data.filePath(QStringLiteral("home"));
    s.now = clock.clock();
    s.monotonic = clock.steady();
    // Passes run when a helper or the rider asks; no timer, watch or wait of the model's own
    // moves the state under a test.
    s.autoStart = autoStart;
    // An hour lies far beyond the 30-second waits used here, while the store's intervals stay at
    // milliseconds so that retries fit within them.
    s.timing.settle = 1h;
    s.timing.periodic = 1h;
    s.timing.pollInterval = 1h;
    s.timing.errorBackoff = 1h;
    s.timing.pairingBackoffLimit = 1h;
    s.timing.storeRetryInterval = 10ms;
    s.timing.storeRecheckInterval = 20ms;
    return s;
}

AppModel& ModelRig::make(AppModel::Services services) {
    // Taken before the services are moved away in the call below.
    const bool waitForStore = !services.autoStart;
    return make(std::move(services), waitForStore);
}

AppModel& ModelRig::make(AppModel::Services services, bool waitForStore) {
    model = std::make_unique<AppModel>(std::move(services));
    PhonePairing* pairing = model->phonePairing();
    // The handler reads the state after the change: running counts as a start, anything else as a
    // stop. With the model as context object, both connections end with it.
    QObject::connect(pairing, &PhonePairing::runningChanged, model.get(),
                     [this, pairing] { ++(pairing->isRunning() ? m_pairingStarts : m_pairingStops); });
    QObject::connect(model.get(), &AppModel::passFinished, model.get(), [this] { ++m_passes; });
    book = std::make_unique<RideBook>(model->engine(), clock.clock());
    book->attach(*model);
    // A time-out only warns; the model is returned all the same.
    if (waitForStore && !QTest::qWaitFor([this] { return !model->restoringSignIn(); }, 30'000)) {
        qWarning("the store did not answer the start-up lookup");
    }
    return *model;
}

// ---- Signed in ----------------------------------------------------------------------------------

bool ModelRig::signedIn(std::optional<QString> email, int rides, bool openAtLogin) {
    // The start-up lookup is what finds the session, so it must be stored before the model exists.
    // A model already built is used as it stands and must be signed in by then.
    if (!model) {
        store->save(RiderSession{QStringLiteral("t1"), QStringLiteral("rt1"), clock.now() + 3600, email});
    }
    for (int i = 0; i < rides; ++i) {
        addRide();
    }
    make();
    // A session without an address has to show as an empty string, not as no value.
    if (!model->signedIn() || model->signedInEmail() != std::optional(email.value_or(QString()))) {
        return false;
    }
    model->setOpenAtLogin(openAtLogin);
    return model->openAtLogin() == openAtLogin && runPass() && model->statusAllGood();
}

bool ModelRig::sending(int done, int total) {
    if (!model || !model->signedIn() || model->isRunning()) {
        return false;
    }
    {
        QMutexLocker lock(&backend.state->mutex);
        // Upload indexes run on across passes. With 3 uploads recorded and done = 1, holdAt is 4:
        // index 3, the first new ride, goes through and index 4 waits.
        const int holdAt = int(backend.state->uploads.size()) + done;
        // Runs on the engine's thread, which waits there with the ride in hand.
        backend.state->onUpload = [hold = m_hold, holdAt](int index) {
            if (index == holdAt) {
                hold->acquire();
            }
        };
    }
    for (int i = 0; i < total; ++i) {
        addRide();
    }
    model->syncNow();
    return QTest::qWaitFor(
        [&] { return model->isSending() && model->sendingDone() == done && model->sendingTotal() == total; },
        30'000);
}

void ModelRig::release() {
    QMutexLocker lock(&backend.state->mutex);
    // The hook doubles as the mark of a pending hold, so a second call adds no further permit.
    if (backend.state->onUpload) {
        backend.state->onUpload = nullptr;
        m_hold->release(); // a hook that has not run yet no longer waits
    }
}

bool ModelRig::offline() {
    if (!model || !model->signedIn()) {
        return false;
    }
    {
        // The failure is queued before the pass starts, under the mutex because uploads run on the
        // engine's thread.
        QMutexLocker lock(&backend.state->mutex);
        backend.state->uploadAnswers.append(UploadOutcome::unreachable(QStringLiteral("No connection")));
    }
    addRide();
    return runPass() && !model->statusAllGood();
}

bool ModelRig::pass() {
    return model && runPass();
}

bool ModelRig::refuseLoginItem() {
    make();
    // A folder where the entry would be: it can be neither written nor removed.
    QFile::remove(loginItem->filePath());
    // mkpath fails where a plain file has the name, hence the removal above; it accepts a folder
    // left by an earlier call.
    if (!QDir().mkpath(loginItem->filePath())) {
        return false;
    }
    model->setOpenAtLogin(true);
    return !model->openAtLogin();
}

void ModelRig::addRide() {
    // Named as Zwift names them, a day apart, each finished an hour before now.
    ++m_rideCount;
    // With the clock standing still, the first ride is named for 86,400 seconds before now and the
    // second for 172,800, so names do not collide. UTC keeps them independent of the machine's
    // time zone.
    const Instant started = clock.now() - 86'400.0 * m_rideCount;
    folder.write(started.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")) +
                     QStringLiteral(".fit"),
                 3000 + m_rideCount, clock.now() - 3600);
}

void ModelRig::addRide(const QString& name) {
    folder.write(name, 3000, clock.now() - 3600);
}

bool ModelRig::runPass() {
    // Needs a model. The count is taken before the request so that a pass ending during the wait
    // is noticed; the book is then refreshed to show its result.
    const int before = m_passes;
    model->syncNow();
    if (!QTest::qWaitFor([&] { return m_passes > before; }, 30'000)) {
        return false;
    }
    QCoro::waitFor(book->refresh());
    return true;
}

// ---- Signing in ---------------------------------------------------------------------------------

bool ModelRig::emailForm(const QString& address) {
    SignInFlow* flow = make().signInFlow();
    flow->setUseEmail(true);
    flow->setEmail(address);
    return flow->useEmail() && flow->email() == address;
}

bool ModelRig::codeStep(const QString& code, bool afterWrongCode) {
    if (!emailForm(riderEmail())) {
        return false;
    }
    SignInFlow* flow = model->signInFlow();
    // Queued before the job runs, or the request would meet the fallback that never answers.
    server->enqueue(Response::json(200, QByteArray("{}")));
    QCoro::waitFor(flow->sendCodeJob());
    if (flow->stage() != SignInFlow::Stage::code) {
        return false;
    }
    if (afterWrongCode) {
        flow->setCode(code);
        server->enqueue(Response::json(403, QByteArray("{\"code\":403,\"error_code\":\"otp_expired\",\"msg\":"
                                                       "\"Token has expired or is invalid\"}")));
        QCoro::waitFor(flow->verifyJob());
        if (!flow->error()) {
            return false;
        }
    }
    // Set again after a failed attempt, so the field holds the code whatever that attempt left
    // there.
    flow->setCode(code);
    return !flow->working();
}

bool ModelRig::passwordStep(const QString& password) {
    if (!emailForm(VelottaAPI::reviewEmail())) {
        return false;
    }
    SignInFlow* flow = model->signInFlow();
    // No answer is queued: the review address is expected to reach the password stage without one.
    QCoro::waitFor(flow->sendCodeJob());
    flow->setPassword(password);
    return flow->stage() == SignInFlow::Stage::password;
}

bool ModelRig::verifyCode() {
    if (!model) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        addRide();
    }
    // Taken before verifying, because the first pass may already finish while the job is awaited.
    const int before = m_passes;
    server->enqueue(Response::json(200, tokenReply(QStringLiteral("t2"), riderEmail())));
    QCoro::waitFor(model->signInFlow()->verifyJob());
    // The sign-in starts the first pass.
    if (!model->signedIn() || !QTest::qWaitFor([&] { return m_passes > before; }, 30'000)) {
        return false;
    }
    QCoro::waitFor(book->refresh());
    return true;
}

QByteArray ModelRig::pairingReply(const QString& code, double secondsLeft, const QString& link) const {
    // Expiry counts from the test's clock: 600 seconds left means ten minutes after its present
    // time.
    const QString expiry = (clock.now() + secondsLeft).toDateTime().toString(Qt::ISODateWithMs);
    return QJsonDocument(QJsonObject{{"code", code},
                                     {"secret", "s-" + code},
                                     {"link", link.isEmpty() ? "https://velotta.test/pair/" + code : link},
                                     {"expires_at", expiry}})
        .toJson(QJsonDocument::Compact);
}

void ModelRig::offerPairing(const QString& link) {
    server->enqueue(Response::json(200, pairingReply(QStringLiteral("7G4KQ2"), 600, link)));
    // Answers the first poll only; a further request falls to the hanging fallback unless
    // something else is queued.
    server->enqueue(Response::json(200, QByteArray("{\"status\":\"waiting\"}")));
}

void ModelRig::offerPairingThenFail(const QString& link) {
    server->enqueue(Response::json(200, pairingReply(QStringLiteral("7G4KQ2"), 600, link)));
    // A connection closed before any answer is tried again once by the client.
    server->enqueue(Response::cut());
    // The second cut meets the retry; with one alone, the retry would hang instead of failing.
    server->enqueue(Response::cut());
}

// ---- What the model was asked -------------------------------------------------------------------

void ModelRig::markRequests() {
    // Remembers a position in the request list instead of clearing it, so earlier requests stay
    // readable.
    m_mark = server ? server->requests().size() : 0;
}

int ModelRig::requestsTo(QByteArrayView path) const {
    if (!server) {
        return 0;
    }
    int count = 0;
    const QList<ScriptedServer::Request>& requests = server->requests();
    for (qsizetype i = m_mark; i < requests.size(); ++i) {
        // A prefix match, so a path also counts requests that carry a query after it.
        count += requests[i].target.startsWith(path) ? 1 : 0;
    }
    return count;
}

} // namespace velotta::test
