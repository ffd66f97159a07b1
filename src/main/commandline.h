#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace velotta {

// velotta-sync's command line: one table of options, from which both the parser and --help are made.
namespace CommandLine {

enum class Mode { windowed, windowless, once, signOut, status, retry };

// Exit statuses of the program besides those of a single pass (OneShot::Status).
constexpr int startFailed = 1;
constexpr int otherCopyRunning = 4;
// How long a copy started by an update waits for the one it replaces to end.
constexpr std::chrono::seconds relaunchWait{30};

struct Option {
    QStringList names;       // without dashes; one letter: "-h", more: "--help"
    QString valueName;       // empty for a flag
    QString description;     // what --help says of it; empty: not shown
    bool windowless = false; // asks for something that needs no windows
};

// Every option, in the order --help lists them.
const QList<Option>& options();

struct Request {
    Mode mode = Mode::windowless;
    std::optional<QString> folder; // --folder: an absolute, clean path of an existing folder
    QString retry;                 // --retry: a file name, or "all"
    bool signIn = false;           // pair with the phone even without a terminal
    bool verbose = false;          // log every velotta.* message, not only warnings
    // --relaunched: started by an update while the copy it replaces still quits; wait this long
    // for that copy to let go of the single-copy guard.
    std::chrono::milliseconds waitForOther{0};
};

// What the arguments ask for: a request, or a text to print and the status to exit with.
struct Parsed {
    std::optional<Request> request;
    QString output; // --help or --version: printed on standard output, then exit 0
    QString error;  // a refusal: printed on standard error, then exit startFailed
};

// arguments as the program got them (the program's name first). windows: a display is there and
// the program was started with windows in mind (see wantsWindows()). version: "1.2.0 (57)".
Parsed parse(const QStringList& arguments, bool windows, const QString& version);

// Windows only when a display is there and nothing needing none was asked for; decided before the
// application object, which differs between the two.
bool wantsWindows(const QStringList& arguments, bool displayPresent);

} // namespace CommandLine
} // namespace velotta
