#pragma once

#include "updates/unpacker.h"
#include "updates/updates.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velotta {

// Keeps the installed bundle current without asking: a minute after start and then every six hours it
// reads the feed, and when a newer build is offered it downloads, unpacks and checks it, waits until no
// sync pass runs, replaces the bundle in place and starts the new copy. Every failure is silent and
// leaves the installed application untouched. Lives on the main thread.
class Updater : public QObject {
    Q_OBJECT
public:
    using BusyQuery = std::function<bool()>;

    // How one check ended; tests and diagnostics read it, the rider never sees it.
    enum class Outcome {
        noRelease,      // feed unreachable, not 200, or not a release
        notPicked,      // not newer, not https on an allowed host, or the system is too old
        notWritable,    // the bundle or its folder may not be written: nothing is touched
        notBundled,     // not running from a bundle (a build tree): nothing to replace
        downloadFailed, // work folder, download, status or size
        unpackFailed,   // the archive broke a rule or the caps
        noBundleInside, // no ".app" at the top of the archive
        untrusted,      // the signature or the listing does not hold
        wrongBuild,     // the bundle inside is not the build the feed announced
        replaceFailed,  // the installed bundle stays where it was
        relaunched,     // replaced, the new copy is starting and this one quits
    };
    Q_ENUM(Outcome)

    struct Settings {
        QUrl feed = Updates::feed();
        Updates::AllowedHosts hosts = Updates::allowedHosts();
        Updates::TrustAnchor anchor = Updates::builtInAnchor();
        // The TLS settings of every request; absent = the system's. Only tests trust another CA.
        std::optional<QSslConfiguration> tls;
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
        // Asks the application to end once the new copy is on its way.
        std::function<void()> quit;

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
    // The running bundle's build number; 0 when it has none.
    std::int64_t currentBuild() const;

signals:
    void checkFinished(velotta::Updater::Outcome outcome);

private:
    QCoro::Task<> runCheck();
    QCoro::Task<std::optional<Updates::Release>> fetch();
    QCoro::Task<Outcome> install(Updates::Release release);
    QCoro::Task<bool> download(QUrl url, QString path);
    void relaunch(const QString& appBundle);
    void prepare(QNetworkRequest& request) const;
    bool redirectAllowed(const QUrl& url) const;

    BusyQuery m_isBusy;
    Settings m_settings;
    QNetworkAccessManager m_network;
    QTimer* m_timer = nullptr;
    bool m_installing = false;
};

} // namespace velotta
