#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;

namespace velotta {

// Watches the entries of one folder: changed() fires when an entry is added, removed or renamed.
// Events arrive on the thread the watch lives on (the main thread in the app).
class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    // Cancels the current watch, then watches folder. False, with no watch left, when the folder
    // cannot be watched (missing, not a folder, not readable); a folder that appears later is not
    // picked up until the next watch().
    bool watch(const QString& folder);
    // Ends the current watch, if any.
    void cancel();

    bool isWatching() const { return m_watcher != nullptr; }
    // The watched folder; empty when there is no watch.
    QString folder() const { return m_folder; }

signals:
    void changed();

private:
    QFileSystemWatcher* m_watcher = nullptr;
    QString m_folder;
};

} // namespace velotta
