/*
 * Runs a child program through QProcess and lets a caller block until chosen lines appear or the
 * program ends. The wait methods share one search loop, which pulls new bytes into a per-channel
 * record and resumes where that channel's last successful wait stopped. Stopping, finishing and
 * reading the output go through the same collecting step, so nothing drained from QProcess is lost
 * to later calls.
 */
#include "support/apprig/appprocess.h"

#include <sys/prctl.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <signal.h>

namespace velotta::test {

AppProcess::AppProcess(QString program, QStringList arguments, QProcessEnvironment environment)
    : m_process(std::make_unique<QProcess>())
    , m_program(std::move(program))
    , m_arguments(std::move(arguments)) {
    m_process->setProcessEnvironment(environment);
}

AppProcess::~AppProcess() {
    // Waiting after the kill lets QProcess reap the child before it is destroyed itself.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool AppProcess::start() {
    // A test that crashes must not leave the program running: it ends with its parent.
    m_process->setChildProcessModifier([setup = m_childSetup] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (setup) {
            setup();
        }
    });
    m_process->start(m_program, m_arguments);
    return m_process->waitForStarted(10000);
}

void AppProcess::Lines::append(const QByteArray& more) {
    bytes += more;
    // Decoding waits for the newline, so a UTF-8 character split between two reads stays whole.
    // With "ab\ncd" the line "ab" is added and parsed becomes 3; a later "ef\n" adds "cdef" and
    // parsed becomes 8.
    for (qsizetype end = bytes.indexOf('\n', parsed); end >= 0; end = bytes.indexOf('\n', parsed)) {
        lines.append(QString::fromUtf8(bytes.mid(parsed, end - parsed)));
        parsed = end + 1;
    }
}

void AppProcess::collect() {
    // Reading empties QProcess's buffers, so these records hold the only copy from here on.
    m_stderr.append(m_process->readAllStandardError());
    m_stdout.append(m_process->readAllStandardOutput());
}

std::optional<QRegularExpressionMatch> AppProcess::waitForLine(const QString& pattern,
                                                               std::chrono::milliseconds wait) {
    const auto matches = waitForLines(QProcess::StandardOutput, {pattern}, wait);
    return matches ? std::optional(matches->constFirst()) : std::nullopt;
}

std::optional<QRegularExpressionMatch> AppProcess::waitForErrorLine(const QString& pattern,
                                                                    std::chrono::milliseconds wait) {
    const auto matches = waitForLines(QProcess::StandardError, {pattern}, wait);
    return matches ? std::optional(matches->constFirst()) : std::nullopt;
}

std::optional<QList<QRegularExpressionMatch>> AppProcess::waitForErrorLines(const QStringList& patterns,
                                                                            std::chrono::milliseconds wait) {
    return waitForLines(QProcess::StandardError, patterns, wait);
}

std::optional<QList<QRegularExpressionMatch>> AppProcess::waitForLines(QProcess::ProcessChannel channel,
                                                                       const QStringList& patterns,
                                                                       std::chrono::milliseconds wait) {
    Lines& from = channel == QProcess::StandardOutput ? m_stdout : m_stderr;
    QList<QRegularExpression> expressions;
    for (const QString& pattern : patterns) {
        expressions.append(QRegularExpression(pattern));
    }
    QList<std::optional<QRegularExpressionMatch>> found(patterns.size());
    qsizetype missing = patterns.size();
    // Only this channel's output ends a wait for more; the other one's is kept meanwhile.
    m_process->setReadChannel(channel);
    const QDeadlineTimer deadline(wait);
    // The position is a local copy: a wait that fails leaves from.next alone, and the next wait
    // sees the same lines again.
    for (qsizetype line = from.next;;) {
        collect();
        for (; line < from.lines.size() && missing > 0; ++line) {
            for (qsizetype i = 0; i < expressions.size(); ++i) {
                if (found[i]) {
                    continue;
                }
                if (auto match = expressions[i].match(from.lines.at(line)); match.hasMatch()) {
                    found[i] = std::move(match);
                    --missing;
                    // A line counts for one pattern at most, the first still open that matches.
                    // With patterns "a" and "ab", the line "ab" settles "a", and "ab" needs
                    // another line.
                    break;
                }
            }
        }
        if (missing == 0) {
            // The loop has already stepped on: a match completed at index 4 stores 5.
            from.next = line;
            QList<QRegularExpressionMatch> matches;
            for (const auto& match : found) {
                matches.append(*match);
            }
            return matches;
        }
        // Checked only after collecting and matching, so the last lines of a program that has
        // ended still count.
        if (m_process->state() == QProcess::NotRunning || deadline.hasExpired()) {
            return std::nullopt;
        }
        // Returns as soon as output arrives or the process ends.
        m_process->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

std::optional<int> AppProcess::stop(int signal, std::chrono::milliseconds wait) {
    // Without a running process processId() is 0, and kill() with 0 would signal the test's own
    // process group.
    if (m_process->state() == QProcess::Running) {
        ::kill(static_cast<pid_t>(m_process->processId()), signal);
    }
    return finish(wait);
}

std::optional<int> AppProcess::finish(std::chrono::milliseconds wait) {
    // waitForFinished() returns false for a process that has already ended, hence the state check
    // first.
    if (m_process->state() != QProcess::NotRunning &&
        !m_process->waitForFinished(static_cast<int>(wait.count()))) {
        collect();
        return std::nullopt;
    }
    collect();
    // Death by a signal is not a normal exit, so a program that stop() ends without its handling
    // the signal gives nothing.
    if (m_process->exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return m_process->exitCode();
}

QString AppProcess::output() {
    collect();
    // Taken from the raw bytes, so a last line without its newline is included.
    return QString::fromUtf8(m_stdout.bytes);
}

QString AppProcess::errors() {
    collect();
    return QString::fromUtf8(m_stderr.bytes);
}

} // namespace velotta::test
