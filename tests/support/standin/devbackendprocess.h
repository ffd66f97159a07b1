#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

#include <signal.h>

// The stand-in binary, started for a test: waits for its first line ("listening on http://127.0.0.1:PORT")
// and stops it at the end.
class DevBackendProcess {
public:
    static QString program();
    static constexpr char anonKey[] = "sb_publishable_velotta_public_client_key_000000";

    // `reviewPassword` goes through the environment, not the command line.
    explicit DevBackendProcess(QStringList arguments = {},
                               QString reviewPassword = QStringLiteral("review-pass-123"));
    ~DevBackendProcess();

    // Starts and waits for the first line; false with the reason in `error`.
    bool start(QString* error);
    QString firstLine() const { return m_firstLine; }
    QString origin() const { return m_origin; }
    int port() const { return m_port; }
    // Everything printed so far (stdout).
    QString output();
    // Sends the signal and waits for the end; the exit code, or -1 when it did not end normally.
    int stop(int signal);
    QProcess& process() { return *m_process; }

private:
    QStringList m_arguments;
    QString m_reviewPassword;
    std::unique_ptr<QProcess> m_process;
    QString m_firstLine;
    QString m_origin;
    int m_port = 0;
    QByteArray m_output;
};
