#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>

namespace velotta {

// The pure rules of self-updating: where the feed is, what a release looks like, which release may be
// installed here, and whether a downloaded bundle comes from us and is the build it claims to be.
namespace Updates {

// The running system's version as three numbers. On Linux it is the C library's version: that is what
// decides whether a bundle's binaries run.
struct SystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

struct Release {
    QString version;
    std::int64_t build = 0;
    QUrl url;
    std::optional<QString> minimumSystem;
    // The text of the archive's minisign signature ("signature"). A release without one is never
    // installed: the archive is checked against it before a byte of it is unpacked.
    std::optional<QByteArray> signature;

    friend bool operator==(const Release&, const Release&) = default;
};

// What a bundle must be signed with and name to be trusted. The app only ever uses builtInAnchor();
// tests hand in a throwaway key.
struct TrustAnchor {
    QByteArray publicKey; // the minisign public key line (base64)
    QString bundleID;
    QString teamID;
};

// The two hosts a release may be downloaded from, compared as exact texts.
struct AllowedHosts {
    QString first;
    QString second;
    bool contains(const QString& host) const { return !host.isEmpty() && (host == first || host == second); }
};

QUrl feed();
QString teamID();
QString bundleID();
// The macOS code requirement, kept for the record of what the trust check here stands in for.
QString requirement();
AllowedHosts allowedHosts();
TrustAnchor builtInAnchor();

// The C library's version (e.g. 2.36.0).
SystemVersion runningSystem();

std::optional<Release> decode(const QByteArray& document);
std::optional<Release> pick(const Release& release, std::int64_t currentBuild, SystemVersion system);
std::optional<Release> pick(const Release& release, std::int64_t currentBuild, SystemVersion system,
                            const AllowedHosts& hosts);
bool atLeast(SystemVersion system, const QString& version);

// A decimal integer with an optional sign, nothing else, within 64 bits.
std::optional<std::int64_t> parseBuild(const QString& text);
std::optional<std::int64_t> build(const QString& appAt);

bool isTrusted(const QString& appAt);

// Whether the system's package manager installed the program found in `programDir` (its bin/): it then
// updates it, and the app's own updater stays off. The package marks such an install with the file
// packageManagedFile beside bin/ ("/usr/lib/velotta-sync/package-managed").
bool packageManaged(const QString& programDir);
bool isTrusted(const QString& appAt, const TrustAnchor& anchor);

// The bundle's layout.
inline constexpr char infoFile[] = "Info.json";
inline constexpr char manifestFile[] = "_CodeSignature/manifest.json";
inline constexpr char signatureFile[] = "_CodeSignature/manifest.json.minisig";
inline constexpr char executableFile[] = "bin/velotta-sync";
inline constexpr char packageManagedFile[] = "package-managed";

} // namespace Updates

} // namespace velotta
