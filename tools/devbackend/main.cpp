// velotta-devbackend: the hosted backend's endpoints on 127.0.0.1, for tests, demos and benchmarks.

#include "console.h"
#include "devbackend.h"
#include "options.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

using velotta::devbackend::Console;
using velotta::devbackend::DevBackend;
using velotta::devbackend::Options;

int main(int argc, char** argv) {
    // SIGINT and SIGTERM are taken by one thread with sigwait; block them before any thread exists so
    // every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    Console console;
    const auto parsed = Options::parse(arguments, qEnvironmentVariable("VELOTTA_DEVBACKEND_REVIEW_PASSWORD"));
    if (const QString* error = std::get_if<QString>(&parsed)) {
        console.error(QStringLiteral("velotta-devbackend: %1\n\n%2").arg(*error, Options::usage()));
        return 2;
    }
    const Options& options = std::get<Options>(parsed);
    if (options.help) {
        console.line(Options::usage());
        return 0;
    }

    DevBackend backend(options, console);
    QString error;
    if (!backend.open(&error)) {
        console.error(QStringLiteral("velotta-devbackend: %1").arg(error));
        return 1;
    }
    // Scripts and tests read this first line for the port.
    console.line(QStringLiteral("listening on %1").arg(backend.origin()));
    backend.printIntro();

    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        backend.stop();
    });
    const bool served = backend.run();
    // Serving ended on its own (or after the signal): make sure the waiter returns.
    backend.stop();
    pthread_kill(signalWaiter.native_handle(), SIGTERM);
    signalWaiter.join();
    console.line(QStringLiteral("stopped"));
    return served ? 0 : 1;
}
