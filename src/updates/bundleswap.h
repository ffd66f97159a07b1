#pragma once

#include <QString>

namespace velotta {

// The file-system steps of replacing the application bundle, each one atomic, so that a kill at any
// instant leaves a complete bundle at the application's path. One implementation per system.
namespace BundleSwap {

// Exchanges what the two paths name in one step. False (errno set) when either is missing or the file
// system cannot exchange; nothing has changed then.
bool exchange(const QString& first, const QString& second);

// Renames `from` to `to` unless something already exists at `to`.
bool moveNoReplace(const QString& from, const QString& to);

} // namespace BundleSwap

} // namespace velotta
