#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

namespace velotta::test {

// A program a test started: asked to end, then killed, when the test ends however it ends (asked
// first so that Xvfb removes its lock file), and when the test crashes, with it.
struct Child {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();
};

// Runs a tool to its end: its standard output, trimmed; empty when it did not end within 20 s.
QString runTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);

// A private X server (Xvfb, on a display number it picks itself, so tests running side by side never
// share one) with a tray host (trayer) docked at its top right.
class TrayDesktop {
public:
    // Empty once the tray host is up; otherwise what failed.
    QString start();
    // The test's environment pointed at this desktop, for the programs started on it.
    QProcessEnvironment environment() const { return m_environment; }
    QString display() const { return m_display; }

private:
    Child m_xvfb;
    Child m_trayer;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QString m_display;
};

} // namespace velotta::test
