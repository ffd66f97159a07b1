/*
 * Decides, without using the network or changing a file, whether a release may be installed and
 * whether a bundle on disk can be trusted. Feed bytes pass through decode() into a Release, which
 * pick() weighs against the running build, the allowed hosts and the system version. For a bundle,
 * build() reads the number it claims, and isTrusted() checks its signature, its names and its
 * contents. A refusal is an empty optional or false and doesn't say which test failed.
 */
#include "updates/updates.h"

#include "updates/bundlemanifest.h"
#include "updates/minisign.h"
#include "updates/regularfile.h"

#include <velotta/config.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <gnu/libc-version.h>
#include <sys/stat.h>

namespace velotta::Updates {

namespace {

// A manifest or an information file larger than this is not ours.
constexpr qint64 maxSmallFile = 16 * 1024 * 1024;

// Reads a regular file (never through a link, never waiting on a FIFO) of bounded size.
std::optional<QByteArray> readSmallFile(const QString& path) {
    return RegularFile::read(path, maxSmallFile);
}

// Missing pieces stay 0 and pieces past the third are dropped, so "2.36" gives {2, 36, 0}. A piece
// that isn't a number or overflows int also becomes 0, so a caller that must refuse such text has
// to check its form first, as atLeast() does.
std::array<int, 3> numbersOf(const QString& version) {
    std::array<int, 3> numbers{0, 0, 0};
    const QStringList pieces = version.split(u'.', Qt::SkipEmptyParts);
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
    for (qsizetype i = 0; i < pieces.size() && i < 3; ++i) {
        bool ok = false;
        // toInt() alone would also accept a sign, as in "+5", so the digit pattern is tried first;
        // without a match ok stays false.
        const int value = decimal.match(pieces[i]).hasMatch() ? pieces[i].toInt(&ok) : 0;
        numbers[size_t(i)] = ok ? value : 0;
    }
    return numbers;
}

} // namespace

QUrl feed() {
    return QUrl(QString::fromUtf8(config::feedUrl));
}
QString teamID() {
    return QString::fromUtf8(config::teamId);
}
QString bundleID() {
    return QString::fromUtf8(config::bundleId);
}

QString requirement() {
    return QStringLiteral("anchor apple generic and identifier \"") + bundleID() +
           QStringLiteral("\" and certificate leaf[subject.OU] = \"") + teamID() + u'"';
}

AllowedHosts allowedHosts() {
    return {QString::fromUtf8(config::downloadHost1), QString::fromUtf8(config::downloadHost2)};
}

TrustAnchor builtInAnchor() {
    return {QByteArray(config::updatePublicKey), bundleID(), teamID()};
}

// Asks the C library loaded at run time, not the one compiled against. A two-part text such as
// "2.36" leaves patch at 0.
SystemVersion runningSystem() {
    const auto numbers = numbersOf(QString::fromLatin1(gnu_get_libc_version()));
    return {numbers[0], numbers[1], numbers[2]};
}

// minimumSystem and signature may be absent or null, but any other non-string value rejects the
// whole document: merely dropping a malformed minimumSystem would lift the system limit in pick().
std::optional<Release> decode(const QByteArray& document) {
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.object();
    const QJsonValue version = object.value(u"version");
    const QJsonValue build = object.value(u"build");
    const QJsonValue url = object.value(u"url");
    const QJsonValue minimumSystem = object.value(u"minimumSystem");
    const QJsonValue signature = object.value(u"signature");
    if (!version.isString() || !build.isDouble() || !url.isString()) {
        return std::nullopt;
    }
    // JSON numbers arrive as doubles: a fraction, or a value past what a double holds exactly, is no
    // build number.
    const double number = build.toDouble();
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    // Must come before the cast to std::int64_t, which is undefined for a double outside that
    // type's range. 12.0 passes as 12, 12.5 doesn't.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > exactLimit) {
        return std::nullopt;
    }
    // StrictMode makes a malformed address invalid instead of letting QUrl repair it.
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    if (url.toString().isEmpty() || !parsed.isValid()) {
        return std::nullopt;
    }
    Release release;
    release.version = version.toString();
    release.build = std::int64_t(number);
    release.url = parsed;
    if (minimumSystem.isString()) {
        release.minimumSystem = minimumSystem.toString();
    } else if (!minimumSystem.isUndefined() && !minimumSystem.isNull()) {
        return std::nullopt;
    }
    if (signature.isString()) {
        release.signature = signature.toString().toUtf8();
    } else if (!signature.isUndefined() && !signature.isNull()) {
        return std::nullopt;
    }
    return release;
}

// The build must be strictly higher: with 120 running, 120 is refused and 121 goes on to the other
// tests. The signature isn't looked at, so a picked release may still lack one.
std::optional<Release> pick(const Release& release, std::int64_t currentBuild, SystemVersion system,
                            const AllowedHosts& hosts) {
    if (release.build <= currentBuild) {
        return std::nullopt;
    }
    if (release.url.scheme() != u"https") {
        return std::nullopt;
    }
    // FullyEncoded yields the host's ASCII form, which the configured names must match exactly;
    // port and path play no part.
    if (!hosts.contains(release.url.host(QUrl::FullyEncoded))) {
        return std::nullopt;
    }
    if (release.minimumSystem && !atLeast(system, *release.minimumSystem)) {
        return std::nullopt;
    }
    return release;
}

std::optional<Release> pick(const Release& release, std::int64_t currentBuild, SystemVersion system) {
    return pick(release, currentBuild, system, allowedHosts());
}

bool atLeast(SystemVersion system, const QString& version) {
    // Only dotted decimal numbers are read; a text that says something else ("glibc-9", "2.x", "")
    // cannot promise the build runs here, so it counts as not met.
    static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9})*$"));
    if (!dotted.match(version).hasMatch()) {
        return false;
    }
    // Nine digits fit an int, so numbersOf() can't turn an oversized piece into 0 here and lower
    // the requirement. The first differing number decides: 2.36.0 meets "2.35.9" but not "2.36.1".
    const auto required = numbersOf(version);
    if (system.major != required[0]) {
        return system.major > required[0];
    }
    if (system.minor != required[1]) {
        return system.minor > required[1];
    }
    return system.patch >= required[2];
}

std::optional<std::int64_t> parseBuild(const QString& text) {
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // ok turns false when the digits don't fit, so 9223372036854775808 gives nothing, not a
    // wrapped value.
    const qlonglong value = (text.startsWith(u'+') ? text.mid(1) : text).toLongLong(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return std::int64_t(value);
}

// Returns what the bundle says of itself; no signature is checked here.
std::optional<std::int64_t> build(const QString& appAt) {
    struct stat info {};
    // lstat() doesn't follow links, so a symbolic link to a bundle is refused like a missing path.
    if (::lstat(QFile::encodeName(appAt).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    const auto bytes = readSmallFile(appAt + u'/' + QLatin1String(infoFile));
    if (!bytes) {
        return std::nullopt;
    }
    const QJsonDocument json = QJsonDocument::fromJson(*bytes);
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonValue version = json.object().value(u"CFBundleVersion");
    // The number must be a JSON string: "120" is read, a bare 120 is not.
    if (!version.isString()) {
        return std::nullopt;
    }
    return parseBuild(version.toString());
}

bool isTrusted(const QString& appAt, const TrustAnchor& anchor) {
    // An incomplete anchor trusts nothing; otherwise an empty name here could equal an empty one
    // in a manifest.
    if (anchor.publicKey.isEmpty() || anchor.bundleID.isEmpty() || anchor.teamID.isEmpty()) {
        return false;
    }
    const auto manifestBytes = readSmallFile(appAt + u'/' + QLatin1String(manifestFile));
    const auto signature = readSmallFile(appAt + u'/' + QLatin1String(signatureFile));
    if (!manifestBytes || !signature) {
        return false;
    }
    // Verified before parsing, and on the same bytes that are parsed next, so a file changed on
    // disk in between can't alter what was signed.
    if (!Minisign::verify(anchor.publicKey, *manifestBytes, *signature)) {
        return false;
    }
    const auto listed = BundleManifest::parse(*manifestBytes);
    if (!listed || listed->bundleID != anchor.bundleID || listed->teamID != anchor.teamID) {
        return false;
    }
    const auto found = BundleManifest::scan(appAt);
    // Whole lists are compared, so an entry on disk that isn't listed fails just like a listed one
    // that isn't found.
    if (!found || found->entries != listed->entries) {
        return false;
    }
    return listed->linksStayInside();
}

bool packageManaged(const QString& programDir) {
    // An empty path would make the search below start at the file system's root.
    if (programDir.isEmpty()) {
        return false;
    }
    // cleanPath() resolves ".." in the text alone, so "/opt/x/bin" leads to
    // "/opt/x/package-managed" even if bin is a link to elsewhere.
    const QFileInfo marker(
        QDir::cleanPath(programDir + QStringLiteral("/../") + QLatin1String(packageManagedFile)));
    return marker.isFile();
}

bool isTrusted(const QString& appAt) {
    return isTrusted(appAt, builtInAnchor());
}

} // namespace velotta::Updates
