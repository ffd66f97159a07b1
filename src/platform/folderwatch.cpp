#include "platform/folderwatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace velotta {

FolderWatch::FolderWatch(QObject* parent)
    : QObject(parent) {}

FolderWatch::~FolderWatch() = default;

bool FolderWatch::watch(const QString& folder) {
    cancel();
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    // A fresh watcher per watch: events still queued for an old folder die with the old watcher.
    auto* watcher = new QFileSystemWatcher(this);
    if (!watcher->addPath(folder)) {
        delete watcher;
        return false;
    }
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::changed);
    m_watcher = watcher;
    m_folder = folder;
    return true;
}

void FolderWatch::cancel() {
    delete m_watcher;
    m_watcher = nullptr;
    m_folder.clear();
}

} // namespace velotta
