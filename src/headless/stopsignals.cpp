/*
 * Carries a stop signal from the handler to the event loop through a pipe: the handler writes the
 * signal number as one byte, the notifier wakes and readSignal() emits it.
 */
#include "headless/stopsignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velotta {

namespace {

// The handler can only reach the pipe through a static; StopSignals owns it.
volatile std::sig_atomic_t writeEnd = -1;

extern "C" void onStopSignal(int signal) {
    // The handler can interrupt code that is about to read errno, and write() may change it, so
    // the old value is put back.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

void setAction(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // System calls that the signal interrupts are restarted where the platform allows it, rather
    // than failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

StopSignals::StopSignals(QObject* parent)
    : QObject(parent) {
    Q_ASSERT(writeEnd == -1);
    int ends[2];
    // Non-blocking, so the handler can never hang on a full pipe; close-on-exec keeps both ends
    // out of started programs.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_readEnd = ends[0];
    writeEnd = ends[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readSignal);
    setAction(SIGINT, &onStopSignal);
    setAction(SIGTERM, &onStopSignal);
}

StopSignals::~StopSignals() {
    if (!m_notifier) {
        return;
    }
    // The default actions return before the pipe closes, so the handler no longer runs once its
    // descriptor is gone.
    setAction(SIGINT, SIG_DFL);
    setAction(SIGTERM, SIG_DFL);
    ::close(writeEnd);
    writeEnd = -1;
    ::close(m_readEnd);
}

void StopSignals::readSignal() {
    unsigned char byte = 0;
    const ssize_t got = ::read(m_readEnd, &byte, 1);
    if (got != 1) {
        return;
    }
    // Asked once, the process stops in good order; asked again, the default action ends it.
    setAction(SIGINT, SIG_DFL);
    setAction(SIGTERM, SIG_DFL);
    emit stopRequested(byte);
}

} // namespace velotta
