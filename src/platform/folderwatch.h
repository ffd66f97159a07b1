#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;

namespace velotta {

// Watches the entries of one folder: changed() fires when an entry is added, removed or renamed.
// Events arrive on the thread the watch lives on (the main thread in the app).
//
// A folder that is missing, or deleted while watched, is waited for: the watch moves to its nearest
// existing ancestor and comes back to the folder as soon as it exists again. changed() fires when
// the watched folder goes away and when it comes back (it may already hold rides); events above the
// missing folder that do not bring it back are not reported. A folder that exists but cannot be watched (not
// a folder, unreadable, the system's watch limit reached) leaves the watch in State::failed, which the app
// shows to the rider; passes from the timer still run.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    enum class State {
        idle,             // nothing to watch
        watching,         // the folder itself is watched
        waitingForFolder, // the folder is missing; its nearest existing ancestor is watched
        failed,           // the folder (or, while it is missing, every ancestor) cannot be watched
    };
    Q_ENUM(State)

    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    // Cancels the current watch, then watches folder. True when the folder itself is now watched;
    // false when it is missing (state waitingForFolder: picked up once it appears) or cannot be
    // watched (state failed).
    bool watch(const QString& folder);
    // Ends the current watch, if any (state idle).
    void cancel();

    // Whether the folder itself is watched now.
    bool isWatching() const { return m_state == State::watching; }
    State state() const { return m_state; }
    // The folder asked for; empty when idle.
    QString folder() const { return m_folder; }

signals:
    void changed();
    void stateChanged(velotta::FolderWatch::State state);

private:
    void arm();
    void onDirectoryChanged(const QString& path);
    void setState(State state);

    QFileSystemWatcher* m_watcher = nullptr;
    QString m_folder;
    State m_state = State::idle;
};

} // namespace velotta
