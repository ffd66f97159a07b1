/*
 * Gives the sync program a throwaway home, a backend process of its own and a keyring without a
 * session, then runs it there as a user would. start() has to come first, because it learns the
 * backend's origin, on which the environment, the HTTP calls and the keyring entry depend. Signing
 * in goes round through both sides: the pairing code is read from the program's output, approved
 * at the backend over HTTP, and the program's next finished pass is awaited. stop() ends the
 * backend and clears the keyring entry again.
 */
#include "support/apprig/apprig.h"

#include "platform/keychainstore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>
#include <signal.h>

namespace velotta::test {

QString AppRig::start() {
    if (!m_home.isValid() || !m_backendState.isValid()) {
        return QStringLiteral("no temporary folder");
    }
    // The same folders that environment() hands to the program, so the two lists have to agree.
    for (const char* folder : {".config", ".local/share", ".cache", ".local/state", "runtime"}) {
        if (!QDir(m_home.path()).mkpath(QString::fromLatin1(folder))) {
            return QStringLiteral("cannot make %1").arg(QString::fromLatin1(folder));
        }
    }
    // The XDG base directory rules want the runtime folder open to its owner alone, mode 0700.
    if (!QFile::setPermissions(homePath(QStringLiteral("runtime")),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return QStringLiteral("cannot make the runtime folder private");
    }

    // No review account: these runs sign in by pairing only.
    m_backend =
        std::make_unique<DevBackendProcess>(QStringList{QStringLiteral("--anon-key"), anonKey(),
                                                        QStringLiteral("--state"), m_backendState.path()},
                                            QString());
    if (QString problem; !m_backend->start(&problem)) {
        return QStringLiteral("velotta-devbackend did not start: ") + problem;
    }
    m_origin = m_backend->origin();
    // The store is addressed by origin, so this has to wait until the backend has told its own.
    KeychainStore store{QUrl(m_origin)};
    store.save(std::nullopt);
    // A session left over would start the program signed in, and no pairing code would be printed.
    // Any state other than empty fails the start.
    if (store.lookup().state != SessionStore::Lookup::State::empty) {
        return QStringLiteral("the keyring still holds a session");
    }
    return {};
}

std::optional<int> AppRig::stop() {
    // Without a backend, as on a second call, the result is 0. A negative code from the backend
    // becomes nothing.
    std::optional<int> status = 0;
    if (m_backend) {
        if (const int code = m_backend->stop(SIGTERM); code >= 0) {
            status = code;
        } else {
            status.reset(); // crashed or did not end
        }
        m_backend.reset();
    }
    // The origin is still empty when start() failed early, and the keyring is then left alone. It
    // is kept after a stop, so a repeated call merely clears the entry again.
    if (!m_origin.isEmpty()) {
        KeychainStore(QUrl(m_origin)).save(std::nullopt);
    }
    return status;
}

QProcessEnvironment AppRig::environment() const {
    // insert() replaces a variable that the base already has, so the program is led to the
    // throwaway folders and not to the real ones.
    QProcessEnvironment environment = m_base;
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), homePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), homePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), homePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), homePath(QStringLiteral(".local/state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), homePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("VELOTTA_BASE_URL"), m_origin);
    environment.insert(QStringLiteral("VELOTTA_ANON_KEY"), anonKey());
    // LC_ALL outranks LANG and the other LC_ variables, which gives the program one known locale,
    // with the UTF-8 that AppProcess decodes.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

std::unique_ptr<AppProcess> AppRig::app(QStringList arguments, QProcessEnvironment environment) const {
    auto process = std::make_unique<AppProcess>(QStringLiteral(VELOTTA_SYNC_PROGRAM), std::move(arguments),
                                                std::move(environment));
    // A failed start gives null. Otherwise the caller owns the process, and letting go of it kills
    // a program that is still running.
    if (!process->start()) {
        return nullptr;
    }
    return process;
}

int AppRig::run(QStringList arguments, QString* out, QString* errors) {
    auto process = app(std::move(arguments));
    if (!process) {
        // -1 stands for a program that did not start, crashed or did not end in time. In the first
        // case out and errors are left untouched.
        return -1;
    }
    const auto status = process->finish();
    // Kept before the status is looked at, so the output of a failed run is there as well.
    keepOutput(*process);
    if (out) {
        *out = process->output();
    }
    if (errors) {
        *errors = process->errors();
    }
    return status.value_or(-1);
}

std::unique_ptr<AppProcess> AppRig::signInByPairing(const QStringList& arguments, QString* passLine) {
    return signInByPairing(arguments, environment(), passLine);
}

std::unique_ptr<AppProcess> AppRig::signInByPairing(const QStringList& arguments,
                                                    const QProcessEnvironment& environment,
                                                    QString* passLine) {
    // Each early return below destroys this process and so kills the program. passLine must not be
    // null, and it is written just on success.
    auto first = app(arguments, environment);
    if (!first) {
        qWarning("the program did not start");
        return nullptr;
    }
    const auto code = waitForPairingCode(*first);
    if (!code || !approve(*code)) {
        return nullptr;
    }
    const auto pass = waitForPass(*first);
    if (!pass) {
        return nullptr;
    }
    *passLine = *pass;
    return first;
}

namespace {

// The part of the first line matching pattern that capture names; what the program said otherwise.
std::optional<QString> waitForMatch(AppProcess& process, const QString& pattern, int capture,
                                    const char* missing) {
    const auto match = process.waitForLine(pattern);
    if (!match) {
        qWarning("%s:\n%s\n%s", missing, qPrintable(process.output()), qPrintable(process.errors()));
        return std::nullopt;
    }
    // Capture 0 is the whole match, 1 the first group in parentheses.
    return match->captured(capture);
}

} // namespace

std::optional<QString> AppRig::waitForPairingCode(AppProcess& process) {
    // From a line beginning "Pairing code: 7G4KQ2 " the result is "7G4KQ2". The space in the
    // pattern marks the end of the code.
    return waitForMatch(process, QStringLiteral("^Pairing code: (\\w+) "), 1, "no pairing shown");
}

bool AppRig::approve(const QString& code) {
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("email"), rider());
    int status = 0;
    http("POST", QStringLiteral("/_dev/pairings/%1/approve").arg(code),
         form.toString(QUrl::FullyEncoded).toUtf8(), &status);
    // The status is 0 when no HTTP answer came at all, so that case fails here too.
    if (status != 200) {
        qWarning("the stand-in answered %d to the approval", status);
        return false;
    }
    return true;
}

std::optional<QString> AppRig::waitForPass(AppProcess& process) {
    // The search goes on after the last line matched, so following waitForPairingCode() it finds a
    // pass reported after the code was shown.
    return waitForMatch(process, QStringLiteral("^Pass finished: .*$"), 0, "no pass");
}

QByteArray AppRig::http(const QByteArray& method, const QString& path, const QByteArray& form, int* status) {
    QNetworkRequest request(QUrl(m_origin + path));
    if (!form.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
    }
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, form);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // A reply that has already finished does not signal again, and waiting for it would use up the
    // full 10 s. wait() runs the event loop, which the transfer needs.
    if (!reply->isFinished() && !finished.wait(10000)) {
        reply->abort();
    }
    if (status) {
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    const QByteArray body = reply->readAll();
    // Deleted later from the event loop, as Qt asks for replies, after status and body have been
    // taken.
    reply->deleteLater();
    return body;
}

QJsonArray AppRig::rides() {
    // An answer that is missing or is not a JSON array gives an empty array, which looks the same
    // as a backend without rides.
    return QJsonDocument::fromJson(http("GET", QStringLiteral("/_dev/rides"))).array();
}

QMap<qint64, int> AppRig::ridesBySize() {
    QMap<qint64, int> sizes;
    for (const QJsonValue& ride : rides()) {
        // A size seen for the first time starts at 0. Sizes 3001, 3001 and 3002 give {3001: 2,
        // 3002: 1}, so a ride sent twice shows as a count above 1.
        ++sizes[ride[QStringLiteral("size")].toInteger()];
    }
    return sizes;
}

QByteArray AppRig::ledgerBytes() const {
    QFile file(ledgerPath());
    // A ledger that cannot be opened and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace velotta::test
