#pragma once

#include "network/httptransport.h"
#include "updates/unpacker.h"
#include "updates/updates.h"

#include <QFuture>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velotta {

// Keeps the installed bundle current without asking: a minute after start and then every six hours it
// reads the feed, and when a newer build is offered it downloads it, checks the archive's signature,
// unpacks and checks the bundle, stages it beside the installed one and runs its program once
// (`--version`), waits until no sync pass runs, exchanges the two bundles in one step and starts the
// new copy; the old one is removed only once the new copy has started, else it is put back. Every
// failure leaves the installed application untouched and is only logged (velotta.updates). Creating an
// updater also finishes or undoes a replacement that a kill cut short. Lives on the main thread.
class Updater : public QObject {
    Q_OBJECT
public:
    using BusyQuery = std::function<bool()>;

    // How one check ended; tests and diagnostics read it, the rider never sees it.
    enum class Outcome {
        noRelease,       // feed unreachable, not 200, or not a release
        notPicked,       // not newer, not https on an allowed host, or the system is too old
        notWritable,     // the bundle or its folder may not be written: nothing is touched
        notBundled,      // not running from a bundle (a build tree): nothing to replace
        unsignedArchive, // the feed names no signature, or the archive does not match it: not unpacked
        downloadFailed,  // work folder, download, status or size
        unpackFailed,    // the archive broke a rule or the caps
        noBundleInside,  // no ".app" at the top of the archive
        untrusted,       // the signature or the listing does not hold
        wrongBuild,      // the bundle inside is not the build the feed announced
        programFailed,   // the new program is missing, does not run, or names another version
        replaceFailed,   // the installed bundle stays where it was
        relaunched,      // replaced, the new copy is starting and this one quits
        stopped,         // tests only: stopped after a step, as a kill would leave it
    };
    Q_ENUM(Outcome)

    // The steps of an installation, in order; `refused` comes instead of the rest when one fails.
    enum class Step { verified, unpacked, staged, tried, exchanged, launched, refused };
    Q_ENUM(Step)

    struct Settings {
        QUrl feed = Updates::feed();
        Updates::AllowedHosts hosts = Updates::allowedHosts();
        Updates::TrustAnchor anchor = Updates::builtInAnchor();
        // PEM certificates every request trusts instead of the system's; absent = the system's.
        // Only tests trust another CA.
        std::optional<QList<QByteArray>> trustedCertificates;
        // The running bundle ("…/VelottaSync.app"); empty when not running from one.
        QString appBundle;
        std::chrono::milliseconds firstCheck{std::chrono::seconds(60)};
        std::chrono::milliseconds interval{std::chrono::hours(6)};
        std::chrono::milliseconds busyWait{std::chrono::seconds(5)};
        std::chrono::milliseconds feedTimeout{std::chrono::seconds(30)};
        std::chrono::milliseconds downloadStall{std::chrono::seconds(60)};
        qint64 maxFeedBytes = 1024 * 1024;
        qint64 maxArchiveBytes = 512LL * 1024 * 1024;
        Unpacker::Limits unpackLimits;
        // How long the new program may take to answer `--version`.
        std::chrono::milliseconds programCheck{std::chrono::seconds(10)};
        // Asks the application to end once the new copy is on its way.
        std::function<void()> quit;
        // Starts a program detached, without a shell; empty = QProcess::startDetached.
        std::function<bool(const QString& program, const QStringList& arguments)> launch;
        // Tests only: told after each step with the work folder (before it is removed); answering
        // false stops the installation right there and leaves everything as a kill would.
        std::function<bool(Step step, const QString& workDir)> afterStep;

        // The settings of the running program: built-in trust anchors, its own bundle.
        static Settings forRunningApp();
    };

    explicit Updater(BusyQuery isBusy, Settings settings = Settings::forRunningApp(),
                     QObject* parent = nullptr);

    // Schedules the first check and the repeating one. Called once.
    void start();
    // Starts one check unless an installation is under way; returns at once.
    void check();

    bool installing() const { return m_installing; }
    bool repaired() const { return m_repair.isFinished(); }
    // The running bundle's build number; 0 when it has none.
    std::int64_t currentBuild() const;

signals:
    void checkFinished(velotta::Updater::Outcome outcome);
    // The start-up repair of an interrupted replacement is done; checks wait for it.
    void repairFinished();

private:
    QCoro::Task<> runCheck();
    QCoro::Task<std::optional<Updates::Release>> fetch();
    QCoro::Task<Outcome> install(Updates::Release release);
    QCoro::Task<bool> download(QUrl url, QString path);
    QCoro::Task<Outcome> replace(QString staged, QString appBundle, QString workDir);
    bool stopsAfter(Step step, const QString& workDir) const;
    bool launch(const QString& program, const QStringList& arguments) const;
    HttpTransport::Get request(QUrl url, qint64 maxBytes, std::chrono::milliseconds silence) const;
    bool redirectAllowed(const QUrl& url) const;

    BusyQuery m_isBusy;
    Settings m_settings;
    QTimer* m_timer = nullptr;
    QFuture<void> m_repair;
    bool m_installing = false;
};

} // namespace velotta
