#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velotta::test {

// A program run for a test, read line by line as it prints: a test waits for the line it expects
// (or for the end) instead of for time to pass.
class AppProcess {
public:
    static constexpr std::chrono::milliseconds defaultWait{30000};

    AppProcess(QString program, QStringList arguments, QProcessEnvironment environment);
    ~AppProcess(); // kills a process still running

    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Runs in the child between fork and exec, after the parent-death signal is set: only calls that
    // are safe there (setrlimit, signal). Before start().
    void setChildSetup(std::function<void()> setup) { m_childSetup = std::move(setup); }
    bool start();
    // The first line of standard output, from the line after the last one matched on, that matches
    // pattern; nothing when the program ends or the time is up first.
    std::optional<QRegularExpressionMatch> waitForLine(const QString& pattern,
                                                       std::chrono::milliseconds wait = defaultWait);
    // The same on standard error, where the log goes (QT_LOGGING_RULES turns its categories on),
    // with a place of its own.
    std::optional<QRegularExpressionMatch> waitForErrorLine(const QString& pattern,
                                                            std::chrono::milliseconds wait = defaultWait);
    // A line of standard error for each pattern, in whatever order they come: the log lines of
    // separate parts have none between them. The matches in the patterns' order; nothing unless all
    // came. The place moves past the line that completed them.
    std::optional<QList<QRegularExpressionMatch>>
    waitForErrorLines(const QStringList& patterns, std::chrono::milliseconds wait = defaultWait);
    // Sends the signal, then waits for the end.
    std::optional<int> stop(int signal, std::chrono::milliseconds wait = defaultWait);
    // Waits for the end: the exit status, or nothing when it crashed or did not end in time.
    std::optional<int> finish(std::chrono::milliseconds wait = defaultWait);

    // Everything printed so far.
    QString output();
    QString errors();
    qint64 pid() const { return m_process->processId(); }
    bool isRunning() const { return m_process->state() != QProcess::NotRunning; }

private:
    // One channel's output, split into lines as it comes.
    struct Lines {
        QByteArray bytes;
        QStringList lines;    // complete lines so far
        qsizetype parsed = 0; // bytes split into lines
        qsizetype next = 0;   // the first line not yet matched past
        void append(const QByteArray& more);
    };

    void collect();
    std::optional<QList<QRegularExpressionMatch>> waitForLines(QProcess::ProcessChannel channel,
                                                               const QStringList& patterns,
                                                               std::chrono::milliseconds wait);

    std::unique_ptr<QProcess> m_process;
    std::function<void()> m_childSetup;
    QString m_program;
    QStringList m_arguments;
    Lines m_stdout;
    Lines m_stderr;
};

} // namespace velotta::test
