/*
 * Turns the program's arguments into a request, a text to print or a refusal, all driven by one
 * table of options. wantsWindows() runs first, on the raw arguments, because its answer decides
 * which application object is built. parse() follows once the translators are installed, and takes
 * that answer to pick the mode when no option names one. Both walk options(), so a new option is
 * added there, and parse() must also read it into the request.
 */
#include "main/commandline.h"

#include "platform/onecopyrequest.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace velotta::CommandLine {

namespace {

// Translated when --help is made; the table keeps the English texts.
const char* const description = QT_TRANSLATE_NOOP(
    "velotta::CommandLine",
    "Sends the rides Zwift records to your Velotta account.\n"
    "\n"
    "Without options it shows its tray icon and setup window when a display is present, and runs\n"
    "like --headless otherwise.\n"
    "\n"
    "--retry while Velotta Sync is running hands the ride to the running copy, which sends it.\n"
    "\n"
    "Exit status: 0 done; 1 could not start, a bad option, or --retry found no such ride; 4 --once\n"
    "or --sign-out while Velotta Sync is running, --status or --retry while it runs --once or the\n"
    "like, or --folder, --status or --retry when the running copy does not answer; 128 + the\n"
    "signal's number when --once is stopped by a signal. With --once, and --retry when no copy is\n"
    "running: 2 sign-in needed; 3 the Zwift folder cannot be read; 5 the keyring cannot be\n"
    "reached; 6 the record of sent rides cannot be kept; 7 a ride failed or Velotta could not be\n"
    "reached (those rides are tried again later).");

// Names of the table's options, for the parser's look-ups.
const QString help = QStringLiteral("help");
const QString version = QStringLiteral("version");
const QString headless = QStringLiteral("headless");
const QString once = QStringLiteral("once");
const QString status = QStringLiteral("status");
const QString retry = QStringLiteral("retry");
const QString signOut = QStringLiteral("sign-out");
const QString signIn = QStringLiteral("sign-in");
const QString folder = QStringLiteral("folder");
const QString relaunched = QStringLiteral("relaunched");
const QString verbose = QStringLiteral("verbose");

// The context must equal the one given to QT_TRANSLATE_NOOP above and in the table, or the look-up
// finds nothing and the English text comes back.
QString tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("velotta::CommandLine", text, comment);
}

// For texts marked in one place and looked up later: the English source text itself is the key, so
// it must reach this point unaltered.
QString translated(const QString& text) {
    return tr(text.toUtf8().constData());
}

// Takes a phrase without a closing full stop, since the hint in brackets follows it. The program's
// name stays outside the translated part.
QString refusal(const QString& text) {
    //: %1 says what is wrong with the command line.
    return QStringLiteral("velotta-sync: %1").arg(tr("%1 (see --help)").arg(text));
}

} // namespace

const QList<Option>& options() {
    // Built at the first call, which comes from wantsWindows() before any translator is loaded.
    // That is why it holds English texts and parse() translates them on each run.
    static const QList<Option> table{
        {{QStringLiteral("h"), help},
         {},
         QStringLiteral(QT_TRANSLATE_NOOP("velotta::CommandLine", "Show this text.")),
         true},
        {{version}, {}, QStringLiteral(QT_TRANSLATE_NOOP("velotta::CommandLine", "Show the version.")), true},
        {{headless},
         {},
         QStringLiteral(QT_TRANSLATE_NOOP(
             "velotta::CommandLine",
             "Run without windows: print the status as it changes and, when you must sign in, a "
             "QR code to scan with the Velotta app. Ctrl-C stops it.")),
         true},
        {{once},
         {},
         QStringLiteral(
             QT_TRANSLATE_NOOP("velotta::CommandLine",
                               "Send what is due in one pass, print the counts and exit (for scripts).")),
         true},
        {{status},
         {},
         QStringLiteral(QT_TRANSLATE_NOOP(
             "velotta::CommandLine",
             "Print every ride with its date and what became of it (sent, skipped, failing, given "
             "up), then the Zwift folder and the sign-in, and exit.")),
         true},
        {{retry},
         QStringLiteral(QT_TRANSLATE_NOOP("velotta::CommandLine", "name")),
         QStringLiteral(QT_TRANSLATE_NOOP(
             "velotta::CommandLine",
             "Make the failed or given-up ride <name> (a file name as --status shows it, or every "
             "one, with \"all\") due again, then send what is due in one pass like --once; a "
             "running Velotta Sync is asked to do it instead.")),
         true},
        {{signOut},
         {},
         QStringLiteral(QT_TRANSLATE_NOOP("velotta::CommandLine",
                                          "Forget the saved sign-in; the record of sent rides stays.")),
         true},
        {{signIn},
         {},
         QStringLiteral(
             QT_TRANSLATE_NOOP("velotta::CommandLine",
                               "With --headless: show the QR code to sign in even when the output is not a "
                               "terminal (without it, only a terminal is shown the code).")),
         false},
        {{folder},
         QStringLiteral(QT_TRANSLATE_NOOP("velotta::CommandLine", "dir")),
         QStringLiteral(QT_TRANSLATE_NOOP(
             "velotta::CommandLine",
             "Use <dir> as the Zwift folder from now on (it is remembered, like choosing it in "
             "the app; a running Velotta Sync takes it over).")),
         false},
        {{verbose},
         {},
         QStringLiteral(QT_TRANSLATE_NOOP(
             "velotta::CommandLine",
             "Also log what the app does, not only its warnings, on standard error (never a "
             "token or code).")),
         false},
        // Passed by the updater to the copy it starts; not for people.
        {{relaunched}, {}, {}, false},
    };
    return table;
}

// Every early return fills either error or output and leaves request empty; request is set only at
// the very end, after all checks have passed. The caller can therefore tell the three outcomes
// apart by looking at error, then request.
Parsed parse(const QStringList& arguments, bool windows, const QString& versionText) {
    QCommandLineParser parser;
    parser.setApplicationDescription(translated(QString::fromUtf8(description)));
    for (const Option& option : options()) {
        QCommandLineOption made(option.names,
                                option.description.isEmpty() ? QString() : translated(option.description),
                                option.valueName.isEmpty() ? QString() : translated(option.valueName));
        // Hidden options are still accepted by the parser; they are only left out of the help
        // text.
        if (option.description.isEmpty()) {
            made.setFlags(QCommandLineOption::HiddenFromHelp);
        }
        parser.addOption(made);
    }

    Parsed parsed;
    // parse() reports a bad option back, whereas QCommandLineParser's process() would print the
    // message and end the program by itself.
    if (!parser.parse(arguments)) {
        QString error = parser.errorText();
        // The hint is appended to the message, so "Unknown option 'x'." loses its full stop to
        // read "Unknown option 'x' (see --help)".
        if (error.endsWith(u'.')) {
            error.chop(1);
        }
        parsed.error = refusal(error);
        return parsed;
    }
    if (!parser.positionalArguments().isEmpty()) {
        parsed.error = refusal(tr("unexpected argument %1").arg(parser.positionalArguments().constFirst()));
        return parsed;
    }
    // Help and version come before the checks on combinations, so "--help --once --status" still
    // shows the help. An unknown option or a stray argument has already been refused by then, even
    // beside --help.
    if (parser.isSet(help)) {
        parsed.output = parser.helpText().trimmed();
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.output = QStringLiteral("velotta-sync %1").arg(versionText);
        return parsed;
    }
    // Counts how many of the options that each name a mode were given: "--once --status" makes 2
    // and is refused, while none at all is fine and leaves the choice to the windows argument
    // below.
    const int modes = int(parser.isSet(headless)) + int(parser.isSet(once)) + int(parser.isSet(signOut)) +
                      int(parser.isSet(status)) + int(parser.isSet(retry));
    if (modes > 1) {
        parsed.error = refusal(tr("--headless, --once, --status, --retry and --sign-out go alone"));
        return parsed;
    }
    // At most one mode is left here, so this is true only when that mode is not --headless.
    // "--sign-in --once" gives 1 > 0 and is refused; "--sign-in --headless" gives 1 > 1 and
    // passes, as does --sign-in alone with 0 > 0.
    if (parser.isSet(signIn) && modes > int(parser.isSet(headless))) {
        parsed.error = refusal(tr("--sign-in goes with --headless"));
        return parsed;
    }

    Request request;
    request.signIn = parser.isSet(signIn);
    request.verbose = parser.isSet(verbose);
    if (parser.isSet(relaunched)) {
        request.waitForOther = relaunchWait;
    }
    // Empty when --retry was not given, so the name is checked only when the option is set.
    request.retry = parser.value(retry);
    if (parser.isSet(retry) && !OneCopyRequest::isRideName(request.retry)) {
        //: %1 is what was given after --retry.
        parsed.error = QStringLiteral("velotta-sync: %1")
                           .arg(tr("--retry takes a ride's file name as --status shows it, or \"all\"; %1 is "
                                   "not one")
                                    .arg(request.retry));
        return parsed;
    }
    // No two of the mode options can be set by now, so their order here does not matter. The
    // windows argument counts only when none of them is given, and without it the result is
    // windowless.
    request.mode = parser.isSet(once)                   ? Mode::once
                   : parser.isSet(status)               ? Mode::status
                   : parser.isSet(retry)                ? Mode::retry
                   : parser.isSet(signOut)              ? Mode::signOut
                   : windows && !parser.isSet(headless) ? Mode::windowed
                                                        : Mode::windowless;
    if (parser.isSet(folder)) {
        const QString given = parser.value(folder);
        const QFileInfo info(given);
        // Made absolute against the current directory, because the path is remembered and may be
        // handed to a running copy that was started elsewhere. From /home/a, "x/../zwift/" becomes
        // "/home/a/zwift".
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        // The same rule as a folder handed to a running copy: a real folder, never a kernel tree,
        // and a name the status line can show.
        const bool plain = std::none_of(given.cbegin(), given.cend(),
                                        [](QChar c) { return c.category() == QChar::Other_Control; });
        // cleanPath() does not follow symbolic links, so the canonical path is tested as well: a
        // link with an ordinary name may lead into a system folder. isDir() stands before it
        // because a path that does not exist has an empty canonical form.
        if (!plain || !info.isDir() || OneCopyRequest::isSystemFolder(path) ||
            OneCopyRequest::isSystemFolder(info.canonicalFilePath())) {
            //: %1 is what was given after --folder.
            parsed.error =
                QStringLiteral("velotta-sync: --folder: %1").arg(tr("%1 is not a folder").arg(given));
            return parsed;
        }
        request.folder = path;
    }
    parsed.request = request;
    return parsed;
}

// Compares the arguments as text and reports no errors. An argument that matches no windowless
// option, be it --folder, --verbose or a misspelt one, does not stop windows; parse() refuses the
// misspelt one later.
bool wantsWindows(const QStringList& arguments, bool displayPresent) {
    if (!displayPresent) {
        return false;
    }
    // The first argument is the program's own name, which is no option.
    for (const QString& argument : arguments.mid(1)) {
        for (const Option& option : options()) {
            if (!option.windowless) {
                continue;
            }
            for (const QString& name : option.names) {
                // Builds the typed form from the bare name: "h" becomes "-h", "once" becomes
                // "--once". An option with a value also matches when joined to it, as in
                // "--retry=all"; in "--retry all" the option is an argument of its own and the
                // plain comparison finds it.
                const QString dashed = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
                if (argument == dashed ||
                    (!option.valueName.isEmpty() && argument.startsWith(dashed + u'='))) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace velotta::CommandLine
