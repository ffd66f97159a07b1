// The single-copy guard's protocol: the request lines a later copy sends and the answers the running
// copy gives, over whatever connection this system's part (the locks and the socket) provides.
#include "platform/onecopy.h"

#include "platform/localserver.h"
#include "platform/localsocket.h"
#include "platform/onecopyrequest.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace velotta {

namespace {

constexpr QByteArrayView report = "report ";
constexpr QByteArrayView confirmation = "ok\n";
constexpr QByteArrayView refusal = "refused\n";
constexpr QByteArrayView madeDue = "due ";
constexpr QByteArrayView notYet = " later";
constexpr QByteArrayView noSuchRide = "none\n";
constexpr QByteArrayView busy = "busy\n";
// Room for a path of PATH_MAX bytes in base64.
constexpr int maxLine = 16 * 1024;
// A caller that never finishes its request does not keep the socket for long.
constexpr int requestTime = 5000;
// Nor does a retry whose answer never comes.
constexpr int answerTime = 60000;
// Callers accepted at once; later ones wait in the kernel's queue.
constexpr int maxPending = 4;

// The folder a "folder" request named, when it is still a directory and, links followed, not in
// one of the kernel's trees.
std::optional<QString> existingFolder(const QString& path) {
    const QFileInfo info(path);
    if (!info.isDir())
        return std::nullopt;
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || OneCopyRequest::isSystemFolder(real))
        return std::nullopt;
    return path;
}

// The answer, sent at once (the event loop may be busy next), and the connection's end after it.
void reply(LocalSocket* socket, QByteArrayView text) {
    socket->write(text);
    socket->flush();
    socket->close();
}

// The retry or status answer that had to wait, unless the caller is gone by then.
void replyLater(const QPointer<LocalSocket>& target, bool& answered, QByteArrayView text) {
    if (answered || !target || !target->isConnected())
        return;
    answered = true;
    reply(target, text);
}

// An answer that waits on the app gets longer than the request had to arrive.
void extendDeadline(LocalSocket* socket, int milliseconds) {
    if (auto* deadline = socket->findChild<QTimer*>(QStringLiteral("deadline"), Qt::FindDirectChildrenOnly))
        deadline->start(milliseconds);
}

} // namespace

bool SingleInstance::isRideName(const QString& name) {
    return OneCopyRequest::isRideName(name);
}

void SingleInstance::serve(LocalServer& server) {
    server.setMaxPendingConnections(maxPending);
    connect(&server, &LocalServer::newConnection, this, [this, &server] {
        while (LocalSocket* socket = server.nextPendingConnection()) {
            connect(socket, &LocalSocket::disconnected, socket, &QObject::deleteLater);
            auto* deadline = new QTimer(socket);
            deadline->setObjectName(QStringLiteral("deadline"));
            deadline->setSingleShot(true);
            connect(deadline, &QTimer::timeout, socket, &LocalSocket::abort);
            deadline->start(requestTime);
            connect(socket, &LocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
}

void SingleInstance::answer(LocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= maxLine)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(maxLine);
    // One request a connection: whatever follows it is not read.
    disconnect(socket, &LocalSocket::readyRead, this, nullptr);
    socket->discardInput();
    const OneCopyRequest request = OneCopyRequest::parse(line);
    switch (request.kind) {
    case OneCopyRequest::Kind::activate:
        reply(socket, confirmation);
        emit activationRequested();
        return;
    case OneCopyRequest::Kind::folder: {
        const auto folder = request.acceptable ? existingFolder(request.value) : std::nullopt;
        if (!folder) {
            reply(socket, refusal);
            return;
        }
        // Acted on before the answer, so a later copy that hears "ok" finds the folder taken.
        emit folderHandedOver(*folder);
        reply(socket, confirmation);
        return;
    }
    case OneCopyRequest::Kind::status:
        answerStatus(socket);
        return;
    case OneCopyRequest::Kind::retry:
        break;
    case OneCopyRequest::Kind::unknown:
        socket->abort();
        return;
    }
    if (!request.acceptable) {
        reply(socket, refusal);
        return;
    }
    if (!m_retryHandler) {
        reply(socket, busy);
        return;
    }
    extendDeadline(socket, answerTime);
    // The caller may be gone by the time the rides are due: then nobody is told.
    auto answered = std::make_shared<bool>(false);
    m_retryHandler(
        request.value, [target = QPointer<LocalSocket>(socket), answered](int count, bool sendsNow) {
            const QByteArray text = count > 0 ? madeDue.toByteArray() + QByteArray::number(count) +
                                                    (sendsNow ? QByteArray() : notYet.toByteArray()) + '\n'
                                              : noSuchRide.toByteArray();
            replyLater(target, *answered, text);
        });
}

void SingleInstance::answerStatus(LocalSocket* socket) {
    if (!m_statusHandler) {
        reply(socket, busy);
        return;
    }
    extendDeadline(socket, answerTime);
    auto answered = std::make_shared<bool>(false);
    m_statusHandler([target = QPointer<LocalSocket>(socket), answered](const QString& text) {
        if (*answered || !target || !target->isConnected())
            return;
        // A report too long for the caller to read is cut at a line, and says so.
        QByteArray bytes = text.toUtf8();
        constexpr qsizetype room = (maxReport - 64) / 4 * 3;
        if (bytes.size() > room) {
            bytes.truncate(std::max<qsizetype>(0, bytes.lastIndexOf('\n', room)));
            bytes += "\n…";
        }
        replyLater(target, *answered, report.toByteArray() + bytes.toBase64() + '\n');
    });
}

QByteArray SingleInstance::ask(const QByteArray& request, std::chrono::milliseconds timeout,
                               int maxReply) const {
    if (maxReply <= 0)
        maxReply = maxLine;
    return LocalSocket::ask(socketPath(), request, QDeadlineTimer(timeout), maxReply);
}

bool SingleInstance::activatePrimary(std::chrono::milliseconds timeout) const {
    return ask(OneCopyRequest::activateLine.toByteArray(), timeout) == confirmation;
}

SingleInstance::HandOver SingleInstance::handOverFolder(const QString& folder,
                                                        std::chrono::milliseconds timeout) const {
    const QByteArray request =
        OneCopyRequest::folderPrefix.toByteArray() + QFile::encodeName(folder).toBase64() + '\n';
    const QByteArray reply = ask(request, timeout);
    if (reply == confirmation)
        return HandOver::accepted;
    if (reply == refusal)
        return HandOver::refused;
    return HandOver::unreachable;
}

SingleInstance::Retry SingleInstance::retryOnPrimary(const QString& name,
                                                     std::chrono::milliseconds timeout) const {
    const QByteArray request = OneCopyRequest::retryPrefix.toByteArray() + name.toUtf8().toBase64() + '\n';
    const QByteArray reply = ask(request, timeout);
    Retry result;
    if (reply == noSuchRide) {
        result.outcome = Retry::Outcome::noSuchRide;
    } else if (reply == busy) {
        result.outcome = Retry::Outcome::busy;
    } else if (reply == refusal) {
        result.outcome = Retry::Outcome::refused;
    } else if (reply.startsWith(madeDue) && reply.endsWith('\n')) {
        QByteArrayView number =
            QByteArrayView(reply).sliced(madeDue.size(), reply.size() - madeDue.size() - 1);
        const bool later = number.endsWith(notYet);
        if (later) {
            number.chop(notYet.size());
        }
        bool ok = false;
        const int count = number.toInt(&ok);
        if (ok && count > 0) {
            result.outcome = Retry::Outcome::madeDue;
            result.count = count;
            result.later = later;
        }
    }
    return result;
}

SingleInstance::Status SingleInstance::statusOnPrimary(std::chrono::milliseconds timeout) const {
    const QByteArray reply = ask(OneCopyRequest::statusLine.toByteArray(), timeout, maxReport);
    Status result;
    if (reply == busy) {
        result.outcome = Status::Outcome::busy;
    } else if (reply.startsWith(report) && reply.endsWith('\n')) {
        auto decoded =
            QByteArray::fromBase64Encoding(reply.sliced(report.size(), reply.size() - report.size() - 1),
                                           QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            result.outcome = Status::Outcome::reported;
            result.text = QString::fromUtf8(*decoded);
        }
    }
    return result;
}

namespace OneCopy {

bool ensure(SingleInstance& guard) {
    switch (guard.claim()) {
    case SingleInstance::Claim::primary:
    case SingleInstance::Claim::unavailable:
        return true;
    case SingleInstance::Claim::otherCopyRunning:
        break;
    }
    guard.activatePrimary();
    return false;
}

} // namespace OneCopy

} // namespace velotta
