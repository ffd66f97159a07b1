/*
 * Picks the path of a library or helper program needed on demand, and looks up a symbol in such a
 * library, reporting failure as text.
 */
#include "core/bundleparts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace velotta::BundleParts {

QString find(const QString& fileName, const char* buildDir, const char* builtAt) {
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString beside = QDir::cleanPath(programDir + QStringLiteral("/../lib/") + fileName);
    if (!QFileInfo::exists(beside)) {
        const QString tree = QDir::cleanPath(QString::fromUtf8(buildDir));
        // The added slash keeps siblings out: with tree /b/app, a program in /b/app2 does not
        // match.
        if (QDir::cleanPath(programDir).startsWith(tree + u'/')) {
            return QString::fromUtf8(builtAt);
        }
    }
    // Returned even when nothing lies there; resolve() then names this path in its error.
    return beside;
}

QFunctionPointer resolve(const QString& path, const char* entryPoint, QString* error) {
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 not found").arg(path);
        return nullptr;
    }
    QLibrary library(path);
    const QFunctionPointer entry = library.resolve(entryPoint);
    if (!entry) {
        *error = library.errorString();
    }
    return entry;
}

} // namespace velotta::BundleParts
