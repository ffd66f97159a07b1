#pragma once

#include <QString>

namespace velotta::ZwiftLauncher {

// The icon of Zwift's launcher, when it is installed: an icon-theme name or a file, looked up once
// per process (the icon theme, then the desktop entries of installed applications); empty when none.
QString iconSource();

} // namespace velotta::ZwiftLauncher
