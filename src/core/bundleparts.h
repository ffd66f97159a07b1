#pragma once

#include <QString>
#include <QtGlobal>

namespace velotta::BundleParts {

// Where a part of the program that is loaded or started only when it is needed (a library, a helper
// program) lies: beside the program's private libraries (the bundle's lib/, next to its bin/). A
// program still in its build tree (buildDir), and only such a one, also finds it where the build
// put it (builtAt) when it is not beside. Needs the application object.
QString find(const QString& fileName, const char* buildDir, const char* builtAt);

// The entry point of the library at path, loaded (and kept loaded for the rest of the process);
// nothing, and why in error, when the library is not there or cannot be loaded.
QFunctionPointer resolve(const QString& path, const char* entryPoint, QString* error);

} // namespace velotta::BundleParts
