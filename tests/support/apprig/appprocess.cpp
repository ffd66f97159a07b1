/*
 * Runs a program as a child and turns its standard output into lines that a test can wait for.
 * Output is pulled, not pushed: collect() empties both pipes into buffers and splits off complete
 * lines, and the waiting and reading methods go through it. waitForLine() moves forward through
 * those lines and never back, so a test has to expect them in the order they are printed.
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

void AppProcess::collect() {
    m_stderr += m_process->readAllStandardError();
    const QByteArray more = m_process->readAllStandardOutput();
    if (more.isEmpty()) {
        return;
    }
    m_stdout += more;
    // Text becomes a line once its newline is there. From "ab\ncd" the line "ab" is taken,
    // m_parsed becomes 3, and "cd" waits for the rest.
    for (qsizetype end = m_stdout.indexOf('\n', m_parsed); end >= 0; end = m_stdout.indexOf('\n', m_parsed)) {
        m_lines.append(QString::fromUtf8(m_stdout.mid(m_parsed, end - m_parsed)));
        m_parsed = end + 1;
    }
}

std::optional<QRegularExpressionMatch> AppProcess::waitForLine(const QString& pattern,
                                                               std::chrono::milliseconds wait) {
    const QRegularExpression expression(pattern);
    const QDeadlineTimer deadline(wait);
    while (true) {
        collect();
        for (; m_next < m_lines.size(); ++m_next) {
            const auto match = expression.match(m_lines.at(m_next));
            if (match.hasMatch()) {
                // Stepping past the match lets the same pattern find a later line next time. Lines
                // that did not match are passed over for good.
                ++m_next;
                return match;
            }
        }
        // Tested after collecting and matching, so the last lines of a program that has just ended
        // still count.
        if (m_process->state() == QProcess::NotRunning || deadline.hasExpired()) {
            return std::nullopt;
        }
        // Returns as soon as output arrives or the process ends.
        m_process->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

std::optional<int> AppProcess::stop(int signal, std::chrono::milliseconds wait) {
    if (m_process->state() == QProcess::Running) {
        ::kill(static_cast<pid_t>(m_process->processId()), signal);
    }
    return finish(wait);
}

std::optional<int> AppProcess::finish(std::chrono::milliseconds wait) {
    if (m_process->state() != QProcess::NotRunning &&
        !m_process->waitForFinished(static_cast<int>(wait.count()))) {
        collect();
        return std::nullopt;
    }
    collect();
    // QProcess reports death by a signal as a crash, so stop() yields a status when the program
    // handles the signal and exits by itself.
    if (m_process->exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return m_process->exitCode();
}

QString AppProcess::output() {
    collect();
    return QString::fromUtf8(m_stdout);
}

QString AppProcess::errors() {
    collect();
    return QString::fromUtf8(m_stderr);
}

} // namespace velotta::test
