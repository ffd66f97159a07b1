/*
 * Turns the command line into an Options value or a message for the user. One pass over the
 * arguments splits off an inline value or takes the next argument, then checks it and stores it.
 * The first bad argument ends the pass, so the caller gets either a complete set of options or a
 * single error. When an option that holds one value is repeated, the last one wins, while riders
 * add up.
 */
#include "options.h"

#include "riders.h"

#include <QFile>

#include <velotta/config.h>

namespace velotta::devbackend {

namespace {

// Both bounds are inclusive. Text that is empty, has trailing letters or overflows 64 bits fails
// the conversion and is treated like a value out of range.
std::optional<qint64> number(const QString& text, qint64 min, qint64 max) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// The defaults are written out by hand here and must be kept equal to the initialisers in
// options.h; 15728640, for example, is 15 * 1024 * 1024.
QString Options::usage() {
    return QStringLiteral(
        "Usage: velotta-devbackend [options]\n"
        "The Velotta backend's endpoints on 127.0.0.1, with a web page at / and /_dev endpoints.\n"
        "\n"
        "  --port N                    port to listen on (default 54321; 0 picks a free port)\n"
        "  --anon-key KEY              publishable key the requests must carry (default: the build's)\n"
        "  --state DIR                 folder for rides and sessions (default: temporary, removed at exit)\n"
        "  --token-lifetime SECONDS    access token lifetime (default 3600)\n"
        "  --pairing-lifetime SECONDS  pairing lifetime (default 600)\n"
        "  --rider EMAIL               add a rider (repeatable)\n"
        "  --review-password-file FILE read the review account's password from FILE\n"
        "  --review-password PASSWORD  the review account's password (visible to other users of this\n"
        "                              machine; prefer the file or VELOTTA_DEVBACKEND_REVIEW_PASSWORD)\n"
        "  --max-upload-bytes N        largest ride file accepted (default 15728640)\n"
        "  --help                      show this text\n"
        "\n"
        "Without a review password one is generated and printed at start.\n");
}

std::variant<Options, QString> Options::parse(const QStringList& arguments, const QString& passwordFromEnv) {
    Options options;
    options.anonKey = QString::fromUtf8(velotta::config::anonKey);
    // Set before the loop, so either password option overwrites it. When the variable is unset
    // this stays empty, which Options uses to mean that a password is to be generated.
    options.reviewPassword = passwordFromEnv;

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        QString value;
        bool hasValue = false;
        // Only the first '=' splits, so a value may contain more of them: "--anon-key=ab=" gives
        // the name "--anon-key" and the value "ab=". Arguments without the leading "--" are left
        // whole.
        if (const qsizetype eq = name.indexOf(QLatin1Char('='));
            name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        // Does not stop the parsing: an invalid argument after --help still makes the whole call
        // return an error.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            options.help = true;
            continue;
        }
        // Names listed here take a value and need a branch in the chain below. A name added only
        // here would be accepted and its value silently ignored; one added only below would be
        // rejected as unknown.
        static const QStringList valued = {QStringLiteral("--port"),
                                           QStringLiteral("--anon-key"),
                                           QStringLiteral("--state"),
                                           QStringLiteral("--token-lifetime"),
                                           QStringLiteral("--pairing-lifetime"),
                                           QStringLiteral("--rider"),
                                           QStringLiteral("--review-password"),
                                           QStringLiteral("--review-password-file"),
                                           QStringLiteral("--max-upload-bytes")};
        if (!valued.contains(name)) {
            return QStringLiteral("unknown option: %1").arg(name);
        }
        // "--port=" counts as having a value, an empty one, and does not reach for the next
        // argument.
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                return QStringLiteral("%1 needs a value").arg(name);
            }
            // Takes the next argument whatever it looks like, and the increment keeps the loop
            // from reading it again. In "--port --help" the port's value is "--help", which then
            // fails the number check.
            value = arguments.at(++i);
        }

        if (name == QLatin1String("--port")) {
            const auto port = number(value, 0, 65535);
            if (!port) {
                return QStringLiteral("--port must be a number from 0 to 65535");
            }
            options.port = static_cast<int>(*port);
        } else if (name == QLatin1String("--anon-key")) {
            if (value.isEmpty()) {
                return QStringLiteral("--anon-key must not be empty");
            }
            options.anonKey = value;
        } else if (name == QLatin1String("--state")) {
            if (value.isEmpty()) {
                return QStringLiteral("--state must name a folder");
            }
            options.stateDir = value;
        } else if (name == QLatin1String("--token-lifetime")) {
            // The upper bound is ten years, 315,360,000 seconds, which keeps the cast to int below
            // from overflowing.
            const auto seconds = number(value, 1, 10LL * 365 * 24 * 3600);
            if (!seconds) {
                return QStringLiteral("--token-lifetime must be a positive number of seconds");
            }
            options.tokenLifetime = static_cast<int>(*seconds);
        } else if (name == QLatin1String("--pairing-lifetime")) {
            const auto seconds = number(value, 1, 24 * 3600);
            if (!seconds) {
                return QStringLiteral("--pairing-lifetime must be from 1 to 86400 seconds");
            }
            options.pairingLifetime = static_cast<int>(*seconds);
        } else if (name == QLatin1String("--rider")) {
            // Normalised before the check, so the stored address is the form that was validated;
            // the error message quotes what the user typed.
            const QString email = Riders::normalise(value);
            if (!Riders::isValidEmail(email)) {
                return QStringLiteral("--rider: not an e-mail address: %1").arg(value);
            }
            options.riders.append(email);
        } else if (name == QLatin1String("--review-password")) {
            if (value.isEmpty()) {
                return QStringLiteral("--review-password must not be empty");
            }
            options.reviewPassword = value;
        } else if (name == QLatin1String("--review-password-file")) {
            QFile file(value);
            if (!file.open(QIODevice::ReadOnly)) {
                return QStringLiteral("--review-password-file: cannot read %1").arg(value);
            }
            // Trimming drops the newline editors leave at the end of a file, and also any spaces
            // around the password. At most 4096 bytes are read.
            const QString password = QString::fromUtf8(file.read(4096)).trimmed();
            if (password.isEmpty()) {
                return QStringLiteral("--review-password-file: %1 is empty").arg(value);
            }
            options.reviewPassword = password;
        } else if (name == QLatin1String("--max-upload-bytes")) {
            const auto bytes = number(value, 1, 512LL * 1024 * 1024);
            if (!bytes) {
                return QStringLiteral("--max-upload-bytes must be from 1 to 536870912");
            }
            options.maxUploadBytes = *bytes;
        }
    }
    return options;
}

} // namespace velotta::devbackend
