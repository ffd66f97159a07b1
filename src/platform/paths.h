#pragma once

#include <QString>

namespace velotta::Paths {

// The user's real home directory: the entry of the process's real user in the user database when
// there is one and its home is valid UTF-8, else the home the platform reports ($HOME).
QString homeDirectory();

// The per-user application data directory (on Linux $XDG_DATA_HOME, default ~/.local/share);
// empty when the platform reports none.
QString applicationSupportDirectory();

// The ledger file: <application support>/Velotta/sent.json; empty when there is no application
// support directory.
QString ledgerPath();

// Zwift's default activities folder: <real home>/Documents/Zwift/Activities.
QString defaultZwiftFolder();

} // namespace velotta::Paths
