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
    // Sends the signal, then waits for the end.
    std::optional<int> stop(int signal, std::chrono::milliseconds wait = defaultWait);
    // Waits for the end: the exit status, or nothing when it crashed or did not end in time.
    std::optional<int> finish(std::chrono::milliseconds wait = defaultWait);

    // Everything printed so far.
    QString output();
    QString errors();
    qint64 pid() const { return m_process->processId(); }

private:
    void collect();

    std::unique_ptr<QProcess> m_process;
    std::function<void()> m_childSetup;
    QString m_program;
    QStringList m_arguments;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QStringList m_lines;    // complete stdout lines so far
    qsizetype m_parsed = 0; // bytes of m_stdout split into m_lines
    qsizetype m_next = 0;   // the first line not yet matched past
};

} // namespace velotta::test
