#include "ui/scenes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace velotta::Scenes {

namespace {

constexpr char fileName[] = "libvelotta-sync-scenes.so";

// Beside the program's private libraries (the bundle's lib/); a program still in its build tree,
// and only such a one, also finds it where the build put it.
QStringList candidates() {
    const QString programDir = QCoreApplication::applicationDirPath();
    QStringList paths{QDir(programDir).absoluteFilePath(QStringLiteral("../lib/") + QLatin1String(fileName))};
#ifdef VELOTTA_BUILD_DIR
    const QString buildDir = QDir::cleanPath(QStringLiteral(VELOTTA_BUILD_DIR));
    if (QDir::cleanPath(programDir).startsWith(buildDir + u'/')) {
        paths.append(QStringLiteral(VELOTTA_SCENES_BUILD_PATH));
    }
#endif
    return paths;
}

EntryPoint resolve(QString* error) {
    static EntryPoint entry = nullptr;
    if (entry) {
        return entry;
    }
    QStringList problems;
    for (const QString& path : candidates()) {
        if (!QFileInfo::exists(path)) {
            continue;
        }
        QLibrary library(path);
        if (auto found = reinterpret_cast<EntryPoint>(library.resolve(entryPoint))) {
            // Stays loaded for the rest of the process: its types outlive any one window.
            entry = found;
            return entry;
        }
        problems.append(library.errorString());
    }
    *error = problems.isEmpty() ? QStringLiteral("%1 not found").arg(QLatin1String(fileName))
                                : problems.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace

Scene build(const Request& request) {
    Scene scene;
    if (const EntryPoint entry = resolve(&scene.error)) {
        entry(&request, &scene);
    }
    return scene;
}

} // namespace velotta::Scenes
