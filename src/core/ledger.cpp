/*
 * Keeps the outcome of each ride by key, decides whether a ride is due for another try, and stores
 * the record as JSON. m_entries holds the statuses; m_index holds only whether each is settled and
 * points at the key text inside m_entries, so put() and forget() change both in a fixed order. The
 * mark methods, apply() and decode() all go through put(). Loading runs from read() through
 * decode() to readStatus(); saving runs makeFolder(), then encode(), then a file replacement.
 * setAside() and tidyFolder() handle files that cannot be used or were left behind.
 */
#include "core/ledger.h"

#include "core/jsonstring.h"
#include "core/safefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta {

namespace {

using SafeFile::errnoText;
using SafeFile::notRegularFile;
using SafeFile::syncFolder;

// The names mkostemp gives a "<name>.XXXXXX" template: six letters or digits.
bool isTemporaryName(QByteArrayView name, QByteArrayView base) {
    // Seven is the dot and six characters: for base ledger.json, ledger.json.a1B2c3 passes and
    // ledger.json.bak does not. The length test comes first, so name[base.size()] is in range.
    if (name.size() != base.size() + 7 || !name.startsWith(base) || name[base.size()] != '.') {
        return false;
    }
    for (const char c : name.sliced(base.size() + 1)) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

const QLatin1String sentName("sent");
const QLatin1String skippedName("skipped");
const QLatin1String failedName("failed");

// Shortest text that reads back as the same double: full precision without noise digits.
void appendNumber(QByteArray& out, double value) {
    std::array<char, 32> buffer{};
    if (!std::isfinite(value)) {
        value = 0; // JSON has no infinities; no clock or stored file produces them
    }
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), end - buffer.data());
}

void appendInteger(QByteArray& out, qint64 value) {
    std::array<char, 24> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), end - buffer.data());
}

std::optional<Instant> readTime(const QJsonObject& object, QLatin1String name) {
    const auto value = object.value(name);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    return Instant::fromReferenceSeconds(value.toDouble());
}

std::optional<QString> readText(const QJsonObject& object, QLatin1String name) {
    const auto value = object.value(name);
    if (!value.isString()) {
        return std::nullopt;
    }
    return wellFormedText(value.toString());
}

// A whole number within the signed 64-bit range, written with or without a fraction part.
std::optional<qint64> readWholeNumber(const QJsonObject& object, QLatin1String name) {
    const auto value = object.value(name);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // toInteger(0) gives 0 both for a stored 0 and for a number that is not a whole qint64, and
    // the double tells them apart: 3.0 reads as 3, while 2.5 and 1e300 are refused.
    const qint64 whole = value.toInteger(0);
    if (whole == 0 && value.toDouble() != 0.0) {
        return std::nullopt;
    }
    return whole;
}

std::optional<Ledger::Status> readStatus(const QJsonValue& value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    // Exactly one of the three names must be present; unknown names beside it are ignored.
    const int cases =
        int(object.contains(sentName)) + int(object.contains(skippedName)) + int(object.contains(failedName));
    if (cases != 1) {
        return std::nullopt;
    }
    if (object.contains(sentName)) {
        const auto fields = object.value(sentName);
        if (!fields.isObject()) {
            return std::nullopt;
        }
        const auto at = readTime(fields.toObject(), QLatin1String("at"));
        if (!at) {
            return std::nullopt;
        }
        return Ledger::Sent{*at};
    }
    if (object.contains(skippedName)) {
        const auto fields = object.value(skippedName);
        if (!fields.isObject()) {
            return std::nullopt;
        }
        const auto reason = readText(fields.toObject(), QLatin1String("reason"));
        const auto at = readTime(fields.toObject(), QLatin1String("at"));
        if (!reason || !at) {
            return std::nullopt;
        }
        return Ledger::Skipped{*reason, *at};
    }
    const auto fields = object.value(failedName);
    if (!fields.isObject()) {
        return std::nullopt;
    }
    const auto attempts = readWholeNumber(fields.toObject(), QLatin1String("attempts"));
    const auto last = readTime(fields.toObject(), QLatin1String("last"));
    const auto reason = readText(fields.toObject(), QLatin1String("reason"));
    if (!attempts || !last || !reason) {
        return std::nullopt;
    }
    return Ledger::Failed{*attempts, *last, *reason};
}

} // namespace

std::optional<Ledger::Status> Ledger::status(const QString& key) const {
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

// The wait doubles with each failure up to an hour: 1 gives 2 minutes, 3 gives 8, 5 gives 32, and
// from 6 on (64) the cap of 60 holds. Zero or a negative count, which a stored file can carry,
// waits like 1.
double Ledger::wait(qint64 afterAttempts) {
    const double minutes =
        std::min(std::pow(2.0, static_cast<double>(std::max<qint64>(afterAttempts, 1))), 60.0);
    return minutes * 60.0;
}

bool Ledger::shouldTry(const QString& key, Instant now) const {
    return isDue(m_index.settled(key), key, now);
}

// All keys go to the index in one call, so there may be at most KeyIndex::maxBatch of them, and
// answers must be at least as long as keys.
void Ledger::shouldTry(std::span<const QString> keys, Instant now, std::span<bool> answers) const {
    std::array<std::optional<bool>, KeyIndex::maxBatch> settled{};
    m_index.settled(keys, settled);
    for (size_t i = 0; i < keys.size(); ++i) {
        answers[i] = isDue(settled[i], keys[i], now);
    }
}

// Takes the index's answer as an argument, so the single and the batch shouldTry() share one rule.
// Only an unsettled key costs a look-up in m_entries, for its attempts and time.
bool Ledger::isDue(std::optional<bool> settled, const QString& key, Instant now) const {
    if (!settled) {
        return true;
    }
    if (*settled) {
        return false; // sent and skipped are final
    }
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd()) {
        return true;
    }
    const auto* failed = std::get_if<Failed>(&*it);
    if (!failed || failed->attempts >= maxAttempts) {
        return false;
    }
    // The boundary counts: after one failure at t the ride is due from t + 120 seconds on. A last
    // later than now gives a negative distance and keeps the ride waiting, which is why
    // bringForward() exists.
    return now - failed->last >= wait(failed->attempts);
}

void Ledger::put(const QString& key, Status status) {
    const auto* failed = std::get_if<Failed>(&status);
    // Keeps m_latestAttempt an upper bound on the last of each failed entry. Replacing or removing
    // entries may leave it too high, which costs bringForward() a needless scan but misses
    // nothing.
    if (failed && failed->last > m_latestAttempt) {
        m_latestAttempt = failed->last;
    }
    // Worked out before the move below, since failed points into status.
    const bool settled = !failed;
    const auto it = m_entries.insert(key, std::move(status));
    // The index gets the key as the hash stores it, not the caller's copy, because it keeps a
    // pointer to those characters.
    m_index.set(it.key(), settled);
}

void Ledger::markSent(const QString& key, Instant at) {
    put(key, Sent{at});
}

void Ledger::markSkipped(const QString& key, const QString& reason, Instant at) {
    put(key, Skipped{reason, at});
}

// Counts on from an earlier failure; a new key, or one that was sent or skipped, starts at 1.
// Unlike apply(), this replaces a sent status too.
void Ledger::markFailed(const QString& key, const QString& reason, Instant at) {
    qint64 attempts = 1;
    const auto it = m_entries.constFind(key);
    if (it != m_entries.constEnd()) {
        if (const auto* failed = std::get_if<Failed>(&*it)) {
            attempts = failed->attempts + 1;
        }
    }
    put(key, Failed{attempts, at, reason});
}

// Takes over a status as given, without counting attempts up. A sent ride stays sent whatever is
// applied later; a skipped or failed one is replaced.
void Ledger::apply(const QString& key, const Status& status) {
    const auto it = m_entries.constFind(key);
    if (it != m_entries.constEnd() && std::holds_alternative<Sent>(*it)) {
        return;
    }
    put(key, status);
}

qint64 Ledger::sentCount() const {
    return std::count_if(m_entries.cbegin(), m_entries.cend(),
                         [](const Status& status) { return std::holds_alternative<Sent>(status); });
}

// Pulls failures dated after now back to now and returns their keys, so a clock that was set back
// does not stall retries. With one failure at now + 3600 the ride would wait 3720 seconds; moved,
// it waits 120.
QStringList Ledger::bringForward(Instant now) {
    QStringList moved;
    if (m_latestAttempt <= now) {
        return moved; // the usual case, without a look at every entry
    }
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (auto* failed = std::get_if<Failed>(&*it); failed && failed->last > now) {
            failed->last = now; // the index holds only whether the entry is settled: still not
            moved.append(it.key());
        }
    }
    // No failed entry lies after now any more, so now is a valid upper bound again.
    m_latestAttempt = now;
    return moved;
}

// One malformed entry refuses the whole text: dropping it instead would make its ride look new,
// and shouldTry() would have it sent again.
std::optional<Ledger> Ledger::decode(const QByteArray& json) {
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const auto entries = document.object().value(QLatin1String("entries"));
    if (!entries.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = entries.toObject();
    Ledger ledger;
    ledger.m_entries.reserve(object.size());
    ledger.m_index.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        auto status = readStatus(it.value());
        if (!status) {
            return std::nullopt; // no partial reading
        }
        // Keys that differ only in lone surrogates can become the same here; the one read later
        // then wins.
        ledger.put(wellFormedText(it.key()), std::move(*status));
    }
    return ledger;
}

Ledger::Loaded Ledger::read(const QString& path) {
    Loaded result;
    const auto fail = [&result](int error) {
        result.state = Loaded::State::unreadableFile;
        result.reason = errnoText(error);
        return result;
    };
    const SafeFile::Opened opened = SafeFile::openRegular(QFile::encodeName(path));
    if (opened.fd < 0) {
        if (opened.error == ELOOP || opened.error == EINVAL) {
            result.state = Loaded::State::unreadableFile;
            result.reason = notRegularFile();
            return result;
        }
        return opened.error == ENOENT ? result : fail(opened.error);
    }
    const int fd = opened.fd;
    QByteArray bytes;
    // Only a hint for the allocation: the loop reads to the end of the file, whatever size was
    // reported.
    bytes.reserve(qsizetype(opened.size));
    std::array<char, 65536> chunk{};
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Saved before close(), which may change errno.
            const int error = errno;
            ::close(fd);
            return fail(error);
        }
        if (n == 0) {
            break;
        }
        bytes.append(chunk.data(), n);
    }
    ::close(fd);
    if (auto ledger = decode(bytes)) {
        result.state = Loaded::State::loaded;
        result.ledger = std::move(*ledger);
    } else {
        // The bytes were read in full but decode() refused them; an empty file ends here too.
        result.state = Loaded::State::unreadableContent;
    }
    return result;
}

Ledger Ledger::load(const QString& path) {
    return read(path).ledger;
}

// Renames the file to a free name beside it and returns that name. The plain stamp is tried first,
// then -2 up to -100 while names are taken; another error ends the search. On failure the file
// keeps its name, and error, if given, gets the reason.
std::optional<QString> Ledger::setAside(const QString& path, Instant at, QString* error) {
    const QString stamp = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(at.unixSeconds())) * 1000, Qt::UTC)
                              .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QByteArray from = QFile::encodeName(path);
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    int failure = EEXIST;
    for (int n = 1; n <= 100 && failure == EEXIST; ++n) {
        const QString candidate = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        const QByteArray to = QFile::encodeName(candidate);
        // Never over an earlier copy: renameat2 refuses an existing target; where the file system
        // cannot do that, a hard link does the same.
        int done = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (done != 0 && errno == EINVAL) {
            // link() also fails with EEXIST on a taken name, so the loop goes on to the next
            // candidate.
            done = ::link(from.constData(), to.constData());
            if (done == 0 && ::unlink(from.constData()) != 0) {
                // Both names now lead to the same file. Since the old one cannot be removed, the
                // new one is taken back, after errno is saved from that second call.
                failure = errno;
                ::unlink(to.constData());
                break;
            }
        }
        if (done == 0) {
            syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
            return candidate;
        }
        failure = errno;
    }
    if (error) {
        *error = errnoText(failure);
    }
    return std::nullopt;
}

// The names must match those readStatus() looks up. A sent ride gives
// {"entries":{"a.fit|10":{"sent":{"at":5}}}}; entries come in the hash's order, which is not
// sorted.
QByteArray Ledger::encode() const {
    QByteArray out;
    out.reserve(32 + m_entries.size() * 96);
    out.append("{\"entries\":{");
    bool first = true;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!first) {
            out.append(',');
        }
        first = false;
        appendJsonString(out, it.key());
        if (const auto* sent = std::get_if<Sent>(&it.value())) {
            out.append(":{\"sent\":{\"at\":");
            appendNumber(out, sent->at.referenceSeconds());
        } else if (const auto* skipped = std::get_if<Skipped>(&it.value())) {
            out.append(":{\"skipped\":{\"reason\":");
            appendJsonString(out, skipped->reason);
            out.append(",\"at\":");
            appendNumber(out, skipped->at.referenceSeconds());
        } else {
            const auto& failed = std::get<Failed>(it.value());
            out.append(":{\"failed\":{\"attempts\":");
            appendInteger(out, failed.attempts);
            out.append(",\"last\":");
            appendNumber(out, failed.last.referenceSeconds());
            out.append(",\"reason\":");
            appendJsonString(out, failed.reason);
        }
        out.append("}}");
    }
    out.append("}}");
    return out;
}

// Only the ledger's own folder gets mode 0700; mkpath() makes those above it first, with default
// permissions, as mkdir() adds a single level. An existing folder is accepted with the mode it
// has, which tidyFolder() can narrow.
std::optional<QString> Ledger::makeFolder(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const QString above = QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(above)) {
        return QStringLiteral("Couldn't create the folder %1").arg(above);
    }
    // The rides a rider sent are nobody else's business.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
        return QStringLiteral("Couldn't create the folder %1 (%2)").arg(folder, errnoText(errno));
    }
    return std::nullopt;
}

void Ledger::tidyFolder(const QString& path) {
    const QFileInfo target(path);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    // O_NOFOLLOW refuses a folder that is itself a symbolic link. The steps below work through
    // this descriptor, so they stay on one folder even if the path changes meanwhile.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (dirFd < 0) {
        return; // nothing there yet
    }
    struct stat info {};
    // 077 covers the group and other bits: 0755 leaves 055 and is narrowed, 0700 leaves 0 and is
    // not touched.
    if (::fstat(dirFd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) {
        ::fchmod(dirFd, 0700); // made by an earlier version with the default permissions
    }
    // From here the stream owns dirFd and closedir() closes it; only a failed fdopendir() leaves
    // that to this method.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const QByteArray base = QFile::encodeName(target.fileName());
    // The engine is the ledger's only writer and runs once per data folder: a temporary file is
    // what a save that was cut short left, never a save in progress.
    while (const dirent* item = ::readdir(dir)) {
        if (!isTemporaryName(QByteArrayView(item->d_name), base)) {
            continue;
        }
        struct stat entry {};
        // A folder or symbolic link with a matching name is left in place.
        if (::fstatat(::dirfd(dir), item->d_name, &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(entry.st_mode)) {
            ::unlinkat(::dirfd(dir), item->d_name, 0);
        }
    }
    ::closedir(dir);
}

std::optional<QString> Ledger::save(const QString& path) const {
    if (auto error = makeFolder(path)) {
        return error;
    }
    return SafeFile::replace(path, encode());
}

// Returns whether key was there. A forgotten ride counts as new again, so shouldTry() finds it due
// at once.
bool Ledger::forget(const QString& key) {
    m_index.remove(key); // first: its slot points at the text the hash is about to let go
    return m_entries.remove(key);
}

} // namespace velotta
