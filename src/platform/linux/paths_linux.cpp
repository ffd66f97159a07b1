/*
 * Works out the user's folders. The Zwift folder hangs on the home directory from the user
 * database, with Qt's answer as fallback; the ledger goes under Qt's generic data location, which
 * is looked up separately.
 */
#include "platform/paths.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringDecoder>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace velotta::Paths {

namespace {

// The home directory recorded for the real user, or nothing.
QString userDatabaseHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the entry did not fit: the buffer doubles, say from 16384 to 32768, until it
    // has reached 1 MiB.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || !*found->pw_dir)
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString home = utf8(QByteArrayView(found->pw_dir));
    // A name that is not valid UTF-8 counts as no answer, so homeDirectory() falls back to Qt.
    if (utf8.hasError())
        return {};
    return home;
}

} // namespace

QString homeDirectory() {
    const QString home = userDatabaseHome();
    return home.isEmpty() ? QDir::homePath() : home;
}

QString applicationSupportDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString ledgerPath() {
    const QString base = applicationSupportDirectory();
    // Without a base the path stays empty instead of pointing at /Velotta in the root.
    return base.isEmpty() ? QString() : base + QStringLiteral("/Velotta/sent.json");
}

QString defaultZwiftFolder() {
    return QDir::cleanPath(homeDirectory() + QStringLiteral("/Documents/Zwift/Activities"));
}

} // namespace velotta::Paths
