#include "core/ledgerjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta {

namespace {

// Far beyond any real journal (a record is about 100 bytes); only the start of a larger file is read.
constexpr qsizetype maxJournalBytes = 64 * 1024 * 1024;

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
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

} // namespace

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
}

std::optional<QString> LedgerJournal::append(const QString& key, const Ledger::Status& status) {
    const QString path = pathFor(m_ledgerPath);
    bool created = false;
    if (m_fd < 0) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            return QStringLiteral("Couldn't create the folder %1").arg(QFileInfo(path).absolutePath());
        }
        const QByteArray name = QFile::encodeName(path);
        m_fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        if (m_fd < 0 && errno == ENOENT) {
            m_fd =
                ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            created = m_fd >= 0;
        }
        if (m_fd < 0) {
            return errnoText(errno);
        }
        struct stat info {};
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            const int error = errno;
            close();
            return error != 0 ? errnoText(error) : QStringLiteral("The journal is not a file");
        }
    }

    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        const int error = errno;
        close();
        return errnoText(error);
    }
    Ledger one;
    one.apply(key, status);
    QByteArray record;
    // A record cut short by an earlier failure gets its own line, so it cannot swallow this one.
    if (info.st_size > 0) {
        char last = '\n';
        if (::pread(m_fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
            record.append('\n');
        }
    }
    record.append(one.encode());
    record.append('\n');
    if (!writeAll(m_fd, record.constData(), record.size()) || ::fdatasync(m_fd) != 0) {
        const int error = errno;
        // Best effort: take back a partial record so the file ends on a whole one.
        if (::ftruncate(m_fd, info.st_size) != 0) {
            close();
        }
        return errnoText(error);
    }
    if (created) {
        syncFolder(path); // the journal's own name must survive a crash, not only its bytes
    }
    m_appended = true;
    return std::nullopt;
}

qsizetype LedgerJournal::replay(const QString& ledgerPath, Ledger& ledger) {
    const QByteArray name = QFile::encodeName(pathFor(ledgerPath));
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return 0;
    }
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || bytes.size() + n > maxJournalBytes) {
            break;
        }
        bytes.append(buffer, n);
    }
    ::close(fd);

    qsizetype applied = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        // A record that is not whole was never reported as written; the ones after it were.
        const auto record = Ledger::decode(line);
        if (!record) {
            continue;
        }
        for (auto it = record->entries().cbegin(); it != record->entries().cend(); ++it) {
            ledger.apply(it.key(), it.value());
            ++applied;
        }
    }
    return applied;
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

} // namespace velotta
