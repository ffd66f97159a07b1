#include "core/ledgerjournal.h"

#include "core/jsonstring.h"
#include "core/safefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta {

namespace {

// Far beyond any real journal (a record is about 100 bytes); only the start of a larger file is read.
constexpr qsizetype maxJournalBytes = 64 * 1024 * 1024;
constexpr char padding = ' ';

using SafeFile::errnoText;
using SafeFile::notRegularFile;

bool writeAllAt(int fd, const char* data, qsizetype size, qint64 offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(size), off_t(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

void syncFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Where the records end: the size less the padding after them. -1 when the file cannot be read.
qint64 recordsEnd(int fd, qint64 size) {
    std::array<char, 4096> chunk{};
    qint64 end = size;
    while (end > 0) {
        const qint64 n = std::min<qint64>(end, qint64(chunk.size()));
        const ssize_t got = ::pread(fd, chunk.data(), size_t(n), off_t(end - n));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != n) {
            return -1;
        }
        qint64 i = n;
        while (i > 0 && chunk[size_t(i - 1)] == padding) {
            --i;
        }
        if (i > 0) {
            return end - n + i;
        }
        end -= n;
    }
    return 0;
}

QByteArray recordOf(const QString& key, const Ledger::Status& status) {
    Ledger one;
    one.apply(key, status);
    QByteArray record = one.encode();
    record.append('\n');
    return record;
}

} // namespace

const QString LedgerJournal::heldBackReason = QStringLiteral(
    QT_TRANSLATE_NOOP("RideReason", "Its record was written in a form this version can't read; "
                                    "it is sent again only when you ask"));

LedgerJournal::LedgerJournal(QString ledgerPath)
    : m_ledgerPath(std::move(ledgerPath)) {}

LedgerJournal::~LedgerJournal() {
    close();
}

QString LedgerJournal::pathFor(const QString& ledgerPath) {
    return ledgerPath + QStringLiteral(".journal");
}

void LedgerJournal::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_end = 0;
    m_size = 0;
    m_created = false;
}

std::optional<QString> LedgerJournal::open() {
    if (m_fd >= 0) {
        return std::nullopt;
    }
    if (auto error = Ledger::makeFolder(m_ledgerPath)) {
        return error;
    }
    const QByteArray name = QFile::encodeName(pathFor(m_ledgerPath));
    // Never through a link, never blocking on a FIFO put in its place.
    constexpr int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    m_fd = ::open(name.constData(), flags);
    if (m_fd < 0 && errno == ENOENT) {
        m_fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, 0600);
        m_created = m_fd >= 0;
    }
    if (m_fd < 0) {
        return errno == ELOOP ? notRegularFile() : errnoText(errno);
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        const int error = errno;
        close();
        return errnoText(error);
    }
    if (!S_ISREG(info.st_mode)) {
        close();
        return notRegularFile();
    }
    m_size = qint64(info.st_size);
    m_end = recordsEnd(m_fd, m_size);
    if (m_end < 0) {
        const int error = errno != 0 ? errno : EIO;
        close();
        return errnoText(error);
    }
    return std::nullopt;
}

std::optional<QString> LedgerJournal::reserve(const QString& key) {
    if (auto error = open()) {
        return error;
    }
    // The longest record a ride can need: a failure with its count and time, and a reason; one
    // more byte for a line break before it.
    const qint64 needed =
        recordOf(key, Ledger::Failed{Ledger::maxAttempts, Instant::distantPast() + 0.123456789, QString()})
            .size() +
        1 + reasonRoom;
    if (m_size - m_end >= needed) {
        return std::nullopt;
    }
    // Room for a good many rides at once, so that a pass syncs the padding once in a while rather
    // than once a ride; only the room for this one when the disk has no more.
    int error = 0;
    for (const qint64 wanted : {std::max<qint64>(needed * 4, 4096), needed}) {
        const QByteArray room(qsizetype(m_end + wanted - m_size), padding);
        if (writeAllAt(m_fd, room.constData(), room.size(), m_size) && ::fdatasync(m_fd) == 0) {
            m_size += room.size();
            error = 0;
            break;
        }
        error = errno;
        if (::ftruncate(m_fd, off_t(m_size)) != 0) {
            close(); // the next use reads the file afresh
            return errnoText(error);
        }
    }
    if (error != 0) {
        return errnoText(error);
    }
    if (m_created) {
        syncFolder(pathFor(m_ledgerPath)); // the journal's own name must survive a crash too
        m_created = false;
    }
    return std::nullopt;
}

std::optional<QString> LedgerJournal::append(const QString& key, const Ledger::Status& status) {
    if (auto error = open()) {
        return error;
    }
    QByteArray record;
    // A record cut short by an earlier failure gets its own line, so it cannot swallow this one.
    if (m_end > 0) {
        char last = '\n';
        if (::pread(m_fd, &last, 1, off_t(m_end - 1)) == 1 && last != '\n') {
            record.append('\n');
        }
    }
    record.append(recordOf(key, status));
    if (!writeAllAt(m_fd, record.constData(), record.size(), m_end) || ::fdatasync(m_fd) != 0) {
        const int error = errno;
        // Best effort: take back what was written, so the file ends on a whole record.
        const QByteArray blank(
            qsizetype(std::max<qint64>(0, std::min(m_size, m_end + record.size()) - m_end)), padding);
        if (::ftruncate(m_fd, off_t(m_size)) != 0 ||
            !writeAllAt(m_fd, blank.constData(), blank.size(), m_end)) {
            close();
        }
        return errnoText(error);
    }
    m_end += record.size();
    m_size = std::max(m_size, m_end);
    if (m_created) {
        syncFolder(pathFor(m_ledgerPath));
        m_created = false;
    }
    m_appended = true;
    return std::nullopt;
}

LedgerJournal::Replay LedgerJournal::replay(const QString& ledgerPath, Ledger& ledger, Instant at) {
    Replay result;
    const QByteArray name = QFile::encodeName(pathFor(ledgerPath));
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            return result;
        }
        result.state = errno == ELOOP ? Replay::State::notRegular : Replay::State::unreadable;
        result.reason = errno == ELOOP ? notRegularFile() : errnoText(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        result.state = Replay::State::unreadable;
        result.reason = errnoText(error);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        result.state = Replay::State::notRegular;
        result.reason = notRegularFile();
        return result;
    }
    QByteArray bytes;
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            result.state = Replay::State::unreadable;
            result.reason = errnoText(error);
            return result;
        }
        if (n == 0 || bytes.size() + n > maxJournalBytes) {
            break;
        }
        bytes.append(buffer.data(), n);
    }
    ::close(fd);
    return replayBytes(bytes, ledger, at);
}

LedgerJournal::Replay LedgerJournal::replayBytes(QByteArrayView bytes, Ledger& ledger, Instant at) {
    Replay result;
    result.state = Replay::State::read;
    const auto holdBack = [&](const QString& named) {
        const QString key = wellFormedText(named);
        const auto current = ledger.status(key);
        if (!current || std::holds_alternative<Ledger::Failed>(*current)) {
            ledger.apply(key, Ledger::Failed{Ledger::maxAttempts, at, heldBackReason});
        }
        result.heldBack.append(key);
    };
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            end = bytes.size();
        }
        QByteArrayView line = bytes.sliced(start, end - start);
        start = end + 1;
        while (!line.isEmpty() && line.back() == padding) {
            line.chop(1); // room written ahead, after a record or a record cut short
        }
        if (line.isEmpty()) {
            continue;
        }
        const QByteArray text = line.toByteArray();
        if (const auto record = Ledger::decode(text)) {
            for (auto it = record->entries().cbegin(); it != record->entries().cend(); ++it) {
                ledger.apply(it.key(), it.value());
                ++result.records;
            }
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError) {
            continue; // not whole: a write cut by a crash, never reported as written
        }
        // Whole, but not a record this version knows: what it says of its rides is kept.
        ++result.notUnderstood;
        if (!document.isObject() || !document.object().value(QLatin1String("entries")).isObject()) {
            continue;
        }
        const QJsonValue entries = document.object().value(QLatin1String("entries"));
        const QJsonObject object = entries.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QJsonObject single{{QLatin1String("entries"), QJsonObject{{it.key(), it.value()}}}};
            const auto known = Ledger::decode(QJsonDocument(single).toJson(QJsonDocument::Compact));
            if (known && known->entries().size() == 1) {
                ledger.apply(known->entries().cbegin().key(), known->entries().cbegin().value());
                ++result.records;
            } else {
                holdBack(it.key());
            }
        }
    }
    return result;
}

void LedgerJournal::discardRoom() {
    if (m_fd < 0 || m_appended || m_end != 0) {
        return;
    }
    close();
    remove(m_ledgerPath);
}

void LedgerJournal::remove(const QString& ledgerPath) {
    ::unlink(QFile::encodeName(pathFor(ledgerPath)).constData());
}

std::optional<QString> LedgerJournal::fold(const Ledger& ledger) {
    if (auto error = ledger.save(m_ledgerPath)) {
        return error;
    }
    // The ledger file now holds every record, durably: the journal can go. Should removing it fail,
    // replaying it again later changes nothing.
    close();
    m_appended = false;
    if (::unlink(QFile::encodeName(pathFor(m_ledgerPath)).constData()) != 0 && errno != ENOENT) {
        return errnoText(errno);
    }
    return std::nullopt;
}

std::optional<QString> LedgerJournal::foldKeepingAside(const Ledger& ledger, Instant at, QString* keptAs) {
    if (auto error = ledger.save(m_ledgerPath)) {
        return error;
    }
    close();
    m_appended = false;
    QString error;
    const auto kept = Ledger::setAside(pathFor(m_ledgerPath), at, &error);
    if (!kept) {
        return error;
    }
    if (keptAs) {
        *keptAs = *kept;
    }
    return std::nullopt;
}

} // namespace velotta
