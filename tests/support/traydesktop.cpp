#include "support/traydesktop.h"

#include <sys/prctl.h>

#include <QTest>
#include <csignal>

namespace velotta::test {

Child::Child() {
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

Child::~Child() {
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

QString runTool(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Also false when the program could not be started. A tool still running is killed by
    // QProcess's destructor on return.
    if (!process.waitForFinished(20'000)) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString TrayDesktop::start() {
    // Xvfb writes the display number it chose to the given descriptor, here its standard output.
    // -noreset: an X server resets when its last client leaves, and a client connecting meanwhile
    // is turned away; a probe ending just as a slow tray host connects must not make it fail.
    m_xvfb.process->start(QStringLiteral("Xvfb"),
                          {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                           QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x700x24"),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_xvfb.process->waitForStarted()) {
        return QStringLiteral("Xvfb did not start: %1").arg(m_xvfb.process->errorString());
    }
    // The wait runs the event loop, which lets QProcess take in the output meanwhile.
    if (!QTest::qWaitFor([&] { return m_xvfb.process->canReadLine(); }, 20'000)) {
        return QStringLiteral("Xvfb named no display");
    }
    bool numbered = false;
    // The line is a bare number: "99" gives display ":99". Anything else leaves numbered false.
    const int number = m_xvfb.process->readLine().trimmed().toInt(&numbered);
    if (!numbered) {
        return QStringLiteral("Xvfb named no display");
    }
    m_display = QStringLiteral(":%1").arg(number);
    m_environment.insert(QStringLiteral("DISPLAY"), m_display);
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // With this left in place, a program started here could still find the developer's own Wayland
    // session.
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));

    m_trayer.process->setProcessEnvironment(m_environment);
    m_trayer.process->start(
        QStringLiteral("trayer"),
        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
         QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
         QStringLiteral("28"), QStringLiteral("--tint"), QStringLiteral("0xececec"),
         QStringLiteral("--transparent"), QStringLiteral("true"), QStringLiteral("--alpha"),
         QStringLiteral("0"), QStringLiteral("--margin"), QStringLiteral("6")});
    if (!m_trayer.process->waitForStarted()) {
        return QStringLiteral("trayer did not start: %1").arg(m_trayer.process->errorString());
    }
    // The tray host is ready once its window exists.
    const bool up = QTest::qWaitFor(
        [&] {
            // xdotool prints one window id per match, so any output at all means the window
            // exists. The probe passes m_environment to search this display, not the one the test
            // was started on.
            return !runTool(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")},
                            m_environment)
                        .isEmpty();
        },
        20'000);
    if (up) {
        return {};
    }
    // Tells a tray host that quit from one that runs without showing a window; its stderr goes
    // into the message either way.
    const bool ended = m_trayer.process->state() == QProcess::NotRunning;
    return QStringLiteral("the tray host's window did not appear on %1 (trayer %2: %3)")
        .arg(m_display, ended ? QStringLiteral("ended") : QStringLiteral("running"),
             QString::fromLocal8Bit(m_trayer.process->readAllStandardError()).trimmed());
}

} // namespace velotta::test
