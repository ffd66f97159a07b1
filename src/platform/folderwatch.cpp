/*
 * Keeps a QFileSystemWatcher on one folder, or on the nearest existing directory above it while
 * the folder is missing. watch() and each directory event that is not a plain entry change go
 * through arm(), which looks at the disk afresh, picks the path and sets the state. While waiting,
 * the watched path moves closer to the folder as directories appear.
 */
#include "platform/folderwatch.h"

#include "platform/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace velotta {

FolderWatch::FolderWatch(QObject* parent)
    : QObject(parent) {}

FolderWatch::~FolderWatch() = default;

bool FolderWatch::watch(const QString& folder) {
    cancel();
    if (folder.isEmpty())
        return false;
    // An absolute, clean path lets the event path be compared as text and the walk upwards end at
    // the root.
    m_folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // A fresh watcher per watch: events still queued for an old folder die with the old watcher.
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::onDirectoryChanged);
    arm();
    return isWatching();
}

void FolderWatch::cancel() {
    delete m_watcher;
    m_watcher = nullptr;
    m_folder.clear();
    setState(State::idle);
}

// Watches the folder when it exists, else its nearest existing ancestor until it appears.
void FolderWatch::arm() {
    const QStringList watched = m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);

    const QFileInfo info(m_folder);
    if (info.exists()) {
        if (info.isDir() && info.isReadable() && m_watcher->addPath(m_folder)) {
            qCDebug(logWatch) << "watching" << m_folder;
            setState(State::watching);
        } else {
            qCDebug(logWatch) << "cannot watch" << m_folder;
            setState(State::failed);
        }
        return;
    }

    QString ancestor = m_folder;
    // With /a/b/c missing and only /a present, this passes /a/b and watches /a. The root is its
    // own parent, which ends the walk.
    do {
        const QString parent = QFileInfo(ancestor).path();
        if (parent == ancestor)
            break;
        ancestor = parent;
        if (QFileInfo(ancestor).isDir()) {
            if (m_watcher->addPath(ancestor)) {
                qCDebug(logWatch) << m_folder << "is missing; waiting for it in" << ancestor;
                setState(State::waitingForFolder);
                return;
            }
            // A higher directory would not report entries created inside this one, so none is
            // tried.
            break;
        }
    } while (true);
    qCDebug(logWatch) << m_folder << "is missing and no folder above it can be watched";
    setState(State::failed);
}

void FolderWatch::onDirectoryChanged(const QString& path) {
    // Qt drops a deleted directory from its list, so a folder deleted and quickly recreated fails
    // this test and is armed again.
    if (m_state == State::watching && path == m_folder && m_watcher->directories().contains(m_folder) &&
        QFileInfo(m_folder).isDir()) {
        emit changed();
        return;
    }
    // The folder went away (or was replaced), or something moved above the missing folder.
    const State before = m_state;
    arm();
    if (before == State::watching || m_state == State::watching)
        emit changed();
}

void FolderWatch::setState(State state) {
    if (state == m_state)
        return;
    // Stored before the signal, so slots that call state() read the new value.
    m_state = state;
    emit stateChanged(state);
}

} // namespace velotta
