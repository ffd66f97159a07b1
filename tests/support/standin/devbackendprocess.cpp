/*
 * Runs the backend binary as a child process and learns from its first output line where it
 * listens. start() launches it, blocks until that line is complete and cuts the origin and port
 * out of it. output() and stop() then work on the same QProcess, and what they read from stdout
 * gathers in m_output. The destructor kills a child that still runs, so stop() is needed only for
 * its signal or exit code.
 */
#include "support/standin/devbackendprocess.h"

#include <QProcessEnvironment>

#include <QRegularExpression>
#include <csignal>
#include <sys/prctl.h>

#include <signal.h>

QString DevBackendProcess::program() {
    return QStringLiteral(VELOTTA_DEVBACKEND_PATH);
}

DevBackendProcess::DevBackendProcess(QStringList arguments, QString reviewPassword)
    : m_arguments(std::move(arguments))
    , m_reviewPassword(std::move(reviewPassword))
    , m_process(std::make_unique<QProcess>()) {}

DevBackendProcess::~DevBackendProcess() {
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
}

bool DevBackendProcess::start(QString* error) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed even when nothing replaces it: an empty m_reviewPassword must not let a value from
    // the test's own environment through.
    env.remove(QStringLiteral("VELOTTA_DEVBACKEND_REVIEW_PASSWORD"));
    if (!m_reviewPassword.isEmpty()) {
        env.insert(QStringLiteral("VELOTTA_DEVBACKEND_REVIEW_PASSWORD"), m_reviewPassword);
    }
    m_process->setProcessEnvironment(env);
    QStringList arguments = m_arguments;
    if (!arguments.contains(QStringLiteral("--port"))) {
        arguments << QStringLiteral("--port") << QStringLiteral("0");
    }
    // A test that crashes must not leave the program running: it ends with its parent.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(program(), arguments);
    if (!m_process->waitForStarted(10000)) {
        *error = QStringLiteral("cannot start %1: %2").arg(program(), m_process->errorString());
        return false;
    }
    // Output can arrive without its newline, so the wait repeats until a whole line is buffered.
    // The 10 s limit holds for each wait, not for the loop.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(10000)) {
            *error = QStringLiteral("no first line; stderr: %1")
                         .arg(QString::fromLocal8Bit(m_process->readAllStandardError()));
            return false;
        }
    }
    const QByteArray line = m_process->readLine();
    // readLine() takes the line out of the process's buffer; output() could not return it
    // otherwise.
    m_output += line;
    m_firstLine = QString::fromLocal8Bit(line).chopped(1);
    static const QRegularExpression pattern(QStringLiteral(R"(^listening on (http://127\.0\.0\.1:(\d+))$)"));
    const auto match = pattern.match(m_firstLine);
    if (!match.hasMatch()) {
        *error = QStringLiteral("unexpected first line: %1").arg(m_firstLine);
        return false;
    }
    m_origin = match.captured(1);
    m_port = match.captured(2).toInt();
    return true;
}

QString DevBackendProcess::output() {
    m_output += m_process->readAllStandardOutput();
    return QString::fromLocal8Bit(m_output);
}

int DevBackendProcess::stop(int signal) {
    // A child that has ended has process id 0, and kill(0, ...) would signal the test's own
    // process group.
    if (m_process->state() == QProcess::NotRunning) {
        return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
    }
    ::kill(static_cast<pid_t>(m_process->processId()), signal);
    if (!m_process->waitForFinished(10000)) {
        return -1;
    }
    output();
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}
