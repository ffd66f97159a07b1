#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>
#include <optional>

class QFileDialog;

namespace velotta {

// The folder chooser: the desktop's own, through the XDG desktop portal, where the desktop offers
// one; Qt's otherwise. Either opens at the wanted folder or, when that is gone, its nearest parent.
namespace FolderChooser {

// Where the chooser opens for `wanted`: that folder when it is one, else its nearest parent that
// is; `fallback` (the home folder) when none is or `wanted` is not an absolute path.
QString startFolder(const QString& wanted, const QString& fallback);

// Asks the rider for a folder, modally, and returns it; nothing when the rider cancels. `message`
// says what to choose, `confirm` is the confirm button's text.
std::optional<QString> choose(const QString& start, const QString& message, const QString& confirm,
                              const QDBusConnection& bus = QDBusConnection::sessionBus());

// The portal's chooser: the folder, an empty optional when the rider cancelled, or nothing at all
// (the outer optional empty) when the bus offers no file-chooser portal or it failed.
std::optional<std::optional<QString>> chooseThroughPortal(const QString& start, const QString& message,
                                                          const QString& confirm, const QDBusConnection& bus);

// Qt's own chooser, with `message` shown in it above the folders (its title stays the app's name).
std::unique_ptr<QFileDialog> qtDialog(const QString& start, const QString& message, const QString& confirm);

} // namespace FolderChooser

} // namespace velotta
