// The single-copy guard's part for this system: the kernel locks, the private runtime folder and
// the local socket the protocol (onecopy.cpp) speaks on.
#include "platform/onecopy.h"

#include "core/ledger.h"
#include "platform/localserver.h"
#include "platform/logging.h"
#include "platform/paths.h"

#include <velotta/config.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotta {

namespace {

// How often a copy waiting for another to end looks again.
constexpr qint64 pollInterval = 50;
// Times in a row the lock file may be replaced under a copy taking it before it counts as held.
constexpr int maxReplaced = 20;
// A copy killed while it was starting a helper program leaves the lock held for a moment by that
// child, which shares the copy's open files until it runs its own program (and lets go of them):
// a lock found held is only believed once it has stayed held this long.
constexpr qint64 settleTime = 200;
// How often a lock found held is looked at again within that time.
constexpr qint64 settlePoll = 10;

QString defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    return runtime + u'/' + QString::fromUtf8(config::bundleId) + u'.' + QString::number(getuid());
}

// The folder must be a real directory of ours that nobody else can enter; one that is ours but too
// open is tightened.
bool preparePrivateFolder(const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

QString ledgerFolderOf(const QString& ledgerPath) {
    return ledgerPath.isEmpty() ? QString() : QFileInfo(ledgerPath).path();
}

// A lock the kernel keeps on an open file for as long as this process has it open, and lets go of
// when the process ends however it ends: a file left behind (empty, half-written, a dead copy's or
// anyone's) never keeps the next copy out. The PID written into it is for people; the lock decides.
class KernelLock {
public:
    enum class Outcome { held, heldElsewhere, unusable };

    KernelLock() = default;
    KernelLock(const KernelLock&) = delete;
    KernelLock& operator=(const KernelLock&) = delete;
    ~KernelLock() {
        if (m_fd < 0)
            return;
        // Removed while still held: a copy that waits on this file finds it gone once it gets the
        // lock, and takes a fresh one.
        ::unlink(m_path.constData());
        ::close(m_fd);
    }

    bool isHeld() const { return m_fd >= 0; }

    // Takes the lock at file, waiting until `until` while another process holds it (waiting is
    // called when the wait begins). Unusable: no regular file of ours can be locked there.
    Outcome take(const QString& file, const QDeadlineTimer& until, const std::function<void()>& waiting) {
        const QByteArray path = QFile::encodeName(file);
        const QDeadlineTimer settled(settleTime);
        int replaced = 0;
        while (true) {
            // Never blocking and never through a link: a FIFO or device left here must not stall the
            // start, nor a link lead the lock elsewhere.
            const int fd =
                ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
            if (fd < 0) {
                const int error = errno; // before the log line's own calls can change it
                qCWarning(lcOneCopy) << "cannot open the lock" << file << ":" << qt_error_string(error);
                return Outcome::unusable;
            }
            struct stat opened {};
            if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
                ::close(fd);
                qCWarning(lcOneCopy) << "the lock" << file << "is not a regular file";
                return Outcome::unusable;
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                ::close(fd);
                if (error != EWOULDBLOCK && error != EINTR) {
                    qCWarning(lcOneCopy) << "cannot lock" << file << ":" << qt_error_string(error);
                    return Outcome::unusable;
                }
                if (until.hasExpired()) {
                    if (settled.hasExpired())
                        return Outcome::heldElsewhere;
                    QThread::msleep(
                        static_cast<unsigned long>(std::min(settlePoll, settled.remainingTime())));
                    continue;
                }
                if (waiting)
                    waiting();
                QThread::msleep(static_cast<unsigned long>(std::min(pollInterval, until.remainingTime())));
                continue;
            }
            // A copy of an older version removes its lock file as it ends: the lock only counts on
            // the file the path still names.
            struct stat named {};
            if (::stat(path.constData(), &named) != 0 || named.st_dev != opened.st_dev ||
                named.st_ino != opened.st_ino) {
                ::close(fd);
                if (++replaced > maxReplaced)
                    return Outcome::heldElsewhere;
                continue;
            }
            const QByteArray pid = QByteArray::number(::getpid()) + '\n';
            if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) < 0)
                qCInfo(lcOneCopy) << "cannot note the PID in" << file;
            m_path = path;
            m_fd = fd;
            return Outcome::held;
        }
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

QString lockPath(const QString& folder) {
    return folder + QStringLiteral("/instance.lock");
}

} // namespace

class SingleInstance::Guard {
public:
    KernelLock ledgerLock;
    KernelLock lock;
    LocalServer server;
    bool primary = false;
};

SingleInstance::SingleInstance(QObject* parent)
    : SingleInstance(defaultFolder(), ledgerFolderOf(Paths::ledgerPath()), parent) {}

SingleInstance::SingleInstance(QString folder, QString ledgerFolder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_ledgerFolder(std::move(ledgerFolder)) {}

SingleInstance::~SingleInstance() {
    // The socket goes before the locks, so no later copy that holds them finds it still open.
    if (m_guard)
        m_guard->server.close();
}

bool SingleInstance::isPrimary() const {
    return m_guard && m_guard->primary;
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds waitForOther,
                                            const std::function<void()>& waiting) {
    if (isPrimary())
        return Claim::primary;
    auto guard = std::make_unique<Guard>();
    const QDeadlineTimer until(std::max(waitForOther, std::chrono::milliseconds(0)));
    bool told = false;
    const std::function<void()> onWait = [&told, &waiting] {
        if (!told && waiting)
            waiting();
        told = true;
    };

    // The lock beside the ledger decides first: it holds whatever the environment says. Where it
    // cannot be taken (an unwritable data folder, something not a file in its place) the runtime
    // lock alone guards.
    if (!m_ledgerFolder.isEmpty() && !Ledger::makeFolder(m_ledgerFolder + QStringLiteral("/sent.json")) &&
        guard->ledgerLock.take(m_ledgerFolder + QStringLiteral("/sent.json.lock"), until, onWait) ==
            KernelLock::Outcome::heldElsewhere)
        return Claim::otherCopyRunning;

    const auto primaryWithoutSocket = [this, &guard] {
        if (!guard->ledgerLock.isHeld())
            return Claim::unavailable;
        guard->primary = true;
        m_guard = std::move(guard);
        return Claim::primary;
    };
    if (!preparePrivateFolder(m_folder))
        return primaryWithoutSocket();
    switch (guard->lock.take(lockPath(m_folder), until, onWait)) {
    case KernelLock::Outcome::heldElsewhere:
        return Claim::otherCopyRunning;
    case KernelLock::Outcome::unusable:
        return primaryWithoutSocket();
    case KernelLock::Outcome::held:
        break;
    }

    // The lock is ours, so a socket file left behind belongs to a copy that died.
    LocalServer::removeStale(socketPath());
    serve(guard->server);
    // Without a socket this copy still holds the guard; later copies just cannot bring it forward.
    guard->server.listen(socketPath());
    guard->primary = true;
    m_guard = std::move(guard);
    return Claim::primary;
}

QString SingleInstance::socketPath() const {
    return m_folder + QStringLiteral("/instance.socket");
}

} // namespace velotta
