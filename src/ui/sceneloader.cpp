#include "ui/scenes.h"

#include "core/bundleparts.h"

#include <QFileInfo>
#include <QLibrary>

namespace velotta::Scenes {

namespace {

constexpr char fileName[] = "libvelotta-sync-scenes.so";

EntryPoint resolve(QString* error) {
    static EntryPoint entry = nullptr;
    if (entry) {
        return entry;
    }
#ifdef VELOTTA_BUILD_DIR
    const QString path =
        BundleParts::find(QLatin1String(fileName), VELOTTA_BUILD_DIR, VELOTTA_SCENES_BUILD_PATH);
#else
    const QString path = BundleParts::find(QLatin1String(fileName));
#endif
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 not found").arg(path);
        return nullptr;
    }
    QLibrary library(path);
    if (auto found = reinterpret_cast<EntryPoint>(library.resolve(entryPoint))) {
        // Stays loaded for the rest of the process: its types outlive any one window.
        entry = found;
        return entry;
    }
    *error = library.errorString();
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
