#pragma once

#include <QString>

namespace velotta::BundleParts {

// Where a part of the program that is loaded or started only when it is needed (a library, a helper
// program) lies: beside the program's private libraries (the bundle's lib/, next to its bin/). A
// program still in its build tree (buildDir), and only such a one, also finds it where the build
// put it (builtAt) when it is not beside. Needs the application object.
QString find(const QString& fileName, const char* buildDir = nullptr, const char* builtAt = nullptr);

} // namespace velotta::BundleParts
