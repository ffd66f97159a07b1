#pragma once

#include <QString>
#include <QStringList>

namespace velotta {

// Opening the app when the user logs in. On Linux this is an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<app id>.desktop (default ~/.config/autostart). The status is always
// read back from the system, so callers show what the system will do, not what they asked for.
class LoginItem {
public:
    enum class Status {
        notRegistered, // no entry
        enabled,       // the app opens at login
        disabled,      // an entry exists but the desktop will skip it (turned off by the user)
    };

    // The app itself: the bundle id and this process's executable.
    LoginItem();
    // command: the program followed by its arguments, as they must reach the program.
    LoginItem(QString appId, QStringList command);

    Status status() const;
    bool isEnabled() const { return status() == Status::enabled; }

    // Writes the entry (replacing one the user turned off). False when it could not be written.
    bool registerItem();
    // Removes the entry; true when none is left.
    bool unregisterItem();

    // Where the entry lives.
    QString filePath() const;

    // One argument of an Exec line: always in double quotes, with the quoting rules of desktop
    // entries (", `, $ and \ escaped; % doubled) and the value escapes of the file (\ doubled,
    // newline, tab and carriage return written as \n, \t, \r) applied on top.
    static QString quoteExecArgument(const QString& argument);

private:
    QString m_appId;
    QStringList m_command;
};

} // namespace velotta
