// velotta-sync's options: what each asks for, every refusal, and --help made from the same table.
#include "main/commandline.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velotta;
using CommandLine::Mode;

// The tests hand CommandLine::parse a list of arguments and check which of its three answers comes
// back: a request to carry out, an error to print, or an output such as the help text. Whether a
// display exists is passed in as a plain bool, so both cases can be tested on one machine.
// wantsWindows is tested by itself, since it has to judge the raw arguments before the parser sees
// them. Mode is registered as a metatype so that it can be a column of test data.
Q_DECLARE_METATYPE(CommandLine::Mode)

namespace {

// The parser expects the program's name as the first entry, as in QCoreApplication::arguments(),
// so the rows can leave it out.
QStringList program(QStringList arguments) {
    arguments.prepend(QStringLiteral("velotta-sync"));
    return arguments;
}

// The parser is given the version as text and repeats it unchanged in the answer to --version.
const QString version = QStringLiteral("1.2.0 (57)");

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The "windows" column says whether a display is there. It decides the mode only when no
    // option does: --once and --status keep their own mode with a display present.
    void requests_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<QString>("retry");
        QTest::addColumn<bool>("relaunched");

        QTest::newRow("nothing, with a display")
            << QStringList() << true << Mode::windowed << false << "" << false;
        QTest::newRow("nothing, without a display")
            << QStringList() << false << Mode::windowless << false << "" << false;
        QTest::newRow("--headless beats the display")
            << QStringList{"--headless"} << true << Mode::windowless << false << "" << false;
        QTest::newRow("--headless --sign-in")
            << QStringList{"--headless", "--sign-in"} << false << Mode::windowless << true << "" << false;
        // Asking to sign in without naming a mode gives the same request as with --headless. There
        // is no display in this row, so windowless is the default mode anyway.
        QTest::newRow("--sign-in alone")
            << QStringList{"--sign-in"} << false << Mode::windowless << true << "" << false;
        QTest::newRow("--once") << QStringList{"--once"} << true << Mode::once << false << "" << false;
        QTest::newRow("--status") << QStringList{"--status"} << true << Mode::status << false << "" << false;
        QTest::newRow("--sign-out") << QStringList{"--sign-out"} << true << Mode::signOut << false << ""
                                    << false;
        // The value may stand as the next argument or be joined with "=", as in the row after this
        // one; both end up in the request's retry field.
        QTest::newRow("--retry NAME") << QStringList{"--retry", "2024-05-28-18-30-00.fit"} << false
                                      << Mode::retry << false << "2024-05-28-18-30-00.fit" << false;
        QTest::newRow("--retry=all") << QStringList{"--retry=all"} << false << Mode::retry << false << "all"
                                     << false;
        QTest::newRow("--verbose --once")
            << QStringList{"--verbose", "--once"} << true << Mode::once << false << "" << false;
        QTest::newRow("--relaunched, windowed")
            << QStringList{"--relaunched"} << true << Mode::windowed << false << "" << true;
    }
    void requests() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, windows);
        QFETCH(Mode, mode);
        QFETCH(bool, signIn);
        QFETCH(QString, retry);
        QFETCH(bool, relaunched);

        const auto parsed = CommandLine::parse(program(arguments), windows, version);
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QVERIFY(parsed.request);
        QCOMPARE(parsed.request->mode, mode);
        QCOMPARE(parsed.request->signIn, signIn);
        QCOMPARE(parsed.request->retry, retry);
        // Only whether there is a wait at all is checked, not how long it is, so its length can be
        // changed without touching this test.
        QCOMPARE(parsed.request->waitForOther.count() > 0, relaunched);
        // The expected value is read from the arguments themselves, which saves a column that
        // would be true in a single row.
        QCOMPARE(parsed.request->verbose, arguments.contains(QStringLiteral("--verbose")));
        // No row here passes --folder, so the folder has to be absent, which is not the same as an
        // empty path.
        QVERIFY(!parsed.request->folder);
    }

    void folderIsCleanAndAbsolute() {
        QVERIFY(m_dir.isValid());
        // The folder has to exist before parsing, because a path that is not a folder is refused.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("rides")));
        // Step by step: "rides", "." stays there, ".." goes back up, "rides" goes in again, and
        // the slash at the end is dropped. What remains is the temporary folder's path with
        // "/rides".
        const QString messy = m_dir.path() + QStringLiteral("/rides/./../rides/");
        const auto parsed = CommandLine::parse(program({QStringLiteral("--folder"), messy}), false, version);
        QVERIFY2(parsed.request, qPrintable(parsed.error));
        QCOMPARE(parsed.request->folder, std::optional(m_dir.path() + QStringLiteral("/rides")));
        // Naming a folder does not choose a mode: it is windowless here because parse was told
        // there is no display.
        QCOMPARE(parsed.request->mode, Mode::windowless);
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // One sentence serves every pair of options that exclude each other, so it names them all
        // and not just the two that were given.
        const QString alone = QStringLiteral(
            "velotta-sync: --headless, --once, --status, --retry and --sign-out go alone (see --help)");
        QTest::newRow("unknown option")
            << QStringList{"--fast"} << "velotta-sync: Unknown option 'fast' (see --help)";
        QTest::newRow("stray argument")
            << QStringList{"rides"} << "velotta-sync: unexpected argument rides (see --help)";
        QTest::newRow("--retry without a name")
            << QStringList{"--retry"} << "velotta-sync: Missing value after '--retry' (see --help)";
        QTest::newRow("two modes") << QStringList{"--once", "--status"} << alone;
        QTest::newRow("--headless and --once") << QStringList{"--headless", "--once"} << alone;
        // --sign-in is no mode of its own and gets its own message, which says what it can be
        // combined with.
        QTest::newRow("--sign-in with --once") << QStringList{"--once", "--sign-in"}
                                               << "velotta-sync: --sign-in goes with --headless (see --help)";
        // The name must be a plain file name, so anything with a path in it is refused and quoted
        // back in the message.
        QTest::newRow("--retry with a path") << QStringList{"--retry", "../sent.json"}
                                             << "velotta-sync: --retry takes a ride's file name as --status "
                                                "shows it, or \"all\"; ../sent.json is "
                                                "not one";
        // A line break is refused too, and the message repeats the value as it was given, with the
        // break in it.
        QTest::newRow("--retry with a line break") << QStringList{"--retry", "a\nb.fit"}
                                                   << "velotta-sync: --retry takes a ride's file name as "
                                                      "--status shows it, or \"all\"; a\nb.fit is not one";
        QTest::newRow("--folder missing") << QStringList{"--folder", "/no/such/folder"}
                                          << "velotta-sync: --folder: /no/such/folder is not a folder";
        // The message is the same for a file and for a path that does not exist, so this row holds
        // even on a system without /etc/hostname.
        QTest::newRow("--folder a file") << QStringList{"--folder", "/etc/hostname"}
                                         << "velotta-sync: --folder: /etc/hostname is not a folder";
        // This path exists and is a directory, and is refused all the same: being a folder is not
        // enough when it lies in a tree the kernel makes up.
        QTest::newRow("--folder in the kernel's tree")
            << QStringList{"--folder", "/proc/self"} << "velotta-sync: --folder: /proc/self is not a folder";
        QTest::newRow("--folder /dev")
            << QStringList{"--folder", "/dev"} << "velotta-sync: --folder: /dev is not a folder";
    }
    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const auto parsed = CommandLine::parse(program(arguments), true, version);
        // A refusal comes without a request, so a caller that looks at the request first cannot
        // start something by mistake.
        QVERIFY(!parsed.request);
        QCOMPARE(parsed.error, error);
    }

    void answers() {
        // Neither answer is a request: the text is in output, and nothing is left for the program
        // to run.
        const auto shown = CommandLine::parse(program({QStringLiteral("--version")}), true, version);
        QVERIFY(!shown.request);
        QCOMPARE(shown.output, QStringLiteral("velotta-sync 1.2.0 (57)"));

        // --help lists every option of the table that is meant for people, and nothing else.
        const auto help = CommandLine::parse(program({QStringLiteral("-h")}), true, version);
        QVERIFY(!help.request);
        for (const auto& option : CommandLine::options()) {
            // An option can have several names, and the last one is taken as its long form, the
            // one the help has to show.
            const QString name = QStringLiteral("--") + option.names.constLast();
            // Compared in both directions: an option with a description must appear in the help,
            // and one with an empty description must not. A new option in the table is covered
            // without a change here.
            QCOMPARE(help.output.contains(name), !option.description.isEmpty());
        }
        QVERIFY(help.output.contains(QStringLiteral("--retry <name>")));
        QVERIFY(help.output.contains(QStringLiteral("Exit status:")));
    }

    // The application object is chosen before parsing: anything that needs no windows gets none.
    void wantsWindows_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("windows");
        QTest::newRow("plain start") << QStringList() << true << true;
        QTest::newRow("no display") << QStringList() << false << false;
        // "/x" need not exist. Whether the folder is valid is for parse to decide later; here it
        // only matters that the option leaves the windows alone.
        QTest::newRow("--folder keeps windows") << QStringList{"--folder", "/x"} << true << true;
        QTest::newRow("--relaunched keeps windows") << QStringList{"--relaunched"} << true << true;
        // Each of these is tried with a display present, so the answer "no windows" can only come
        // from the option itself.
        for (const char* windowless :
             {"--headless", "--once", "--status", "--sign-out", "--help", "-h", "--version"}) {
            QTest::addRow("%s", windowless) << QStringList{QString::fromLatin1(windowless)} << true << false;
        }
        // Both spellings of the value have to be recognised, since the joined form is a single
        // argument that is not equal to "--retry".
        QTest::newRow("--retry NAME") << QStringList{"--retry", "x.fit"} << true << false;
        QTest::newRow("--retry=NAME") << QStringList{"--retry=x.fit"} << true << false;
        // "--once-more" is the value of --folder and not an option. Taking it for --once, by its
        // beginning or by its place in the list, would start the program without its windows.
        QTest::newRow("a folder named like an option")
            << QStringList{"--folder", "--once-more"} << true << true;
    }
    void wantsWindows() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        QFETCH(bool, windows);
        QCOMPARE(CommandLine::wantsWindows(program(arguments), display), windows);
    }
};

// No test needs a display: even the windowed mode is only a value in the request here, and no
// window is opened.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
