#include "platform/loginitem.h"

#include <velotta/config.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

namespace velotta {

namespace {

QString autostartDirectory() {
    // QStandardPaths honours $XDG_CONFIG_HOME and ignores it when it is not absolute, as the XDG
    // rules ask.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

// The keys of the [Desktop Entry] group, read the way desktop sessions read them: first group
// only, later duplicates ignored, spaces around '=' dropped.
QHash<QString, QString> desktopEntry(QFile& file) {
    QHash<QString, QString> keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (inEntry)
                break;
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

bool writeAll(QSaveFile& file, const QByteArray& data) {
    // commit() can report success after a short write when the disk is full.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

LoginItem::LoginItem()
    : LoginItem(QString::fromUtf8(config::bundleId), {QCoreApplication::applicationFilePath()}) {}

LoginItem::LoginItem(QString appId, QStringList command)
    : m_appId(std::move(appId))
    , m_command(std::move(command)) {}

QString LoginItem::filePath() const {
    return autostartDirectory() + u'/' + m_appId + QStringLiteral(".desktop");
}

LoginItem::Status LoginItem::status() const {
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? Status::disabled : Status::notRegistered;
    const auto keys = desktopEntry(file);
    if (keys.value(QStringLiteral("Hidden")) == QStringLiteral("true"))
        return Status::disabled;
    // GNOME's own switch for an autostart entry.
    if (keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QStringLiteral("false"))
        return Status::disabled;
    return Status::enabled;
}

bool LoginItem::registerItem() {
    if (m_command.isEmpty() || m_command.first().isEmpty())
        return false;
    if (!QDir().mkpath(autostartDirectory()))
        return false;

    QStringList exec;
    for (const QString& argument : m_command)
        exec << quoteExecArgument(argument);

    QByteArray entry = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Velotta Sync\n"
                       "Comment=Sends your Zwift rides to Velotta\n";
    entry += "Exec=" + exec.join(u' ').toUtf8() + '\n';
    entry += "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n";

    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!writeAll(file, entry))
        return false;
    return file.commit();
}

bool LoginItem::unregisterItem() {
    QFile file(filePath());
    if (!file.exists())
        return true;
    return file.remove();
}

QString LoginItem::quoteExecArgument(const QString& argument) {
    QString quoted;
    quoted.reserve(argument.size() + 8);
    quoted += u'"';
    for (const QChar c : argument) {
        switch (c.unicode()) {
        // Inside quotes these four take a backslash; the backslash itself is then doubled again as
        // a value escape, so a literal \ ends up as four and $ as \\$.
        case u'"':
            quoted += QStringLiteral("\\\\\"");
            break;
        case u'`':
            quoted += QStringLiteral("\\\\`");
            break;
        case u'$':
            quoted += QStringLiteral("\\\\$");
            break;
        case u'\\':
            quoted += QStringLiteral("\\\\\\\\");
            break;
        case u'%':
            quoted += QStringLiteral("%%");
            break;
        case u'\n':
            quoted += QStringLiteral("\\n");
            break;
        case u'\t':
            quoted += QStringLiteral("\\t");
            break;
        case u'\r':
            quoted += QStringLiteral("\\r");
            break;
        default:
            quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

} // namespace velotta
