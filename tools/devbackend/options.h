#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <variant>

namespace velotta::devbackend {

// Command line of velotta-devbackend.
struct Options {
    int port = 54321;
    QString anonKey;
    QString stateDir; // empty: a temporary folder removed at exit
    int tokenLifetime = 3600;
    int pairingLifetime = 600;
    QStringList riders;
    QString reviewPassword; // empty: generated and printed at start
    qint64 maxUploadBytes = 15 * 1024 * 1024;
    bool help = false;

    // Parses the arguments (without the program name). The review password may also come from the
    // environment so it stays off the command line; an explicit option wins.
    static std::variant<Options, QString> parse(const QStringList& arguments, const QString& passwordFromEnv);
    static QString usage();
};

} // namespace velotta::devbackend
