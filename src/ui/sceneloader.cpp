#include "ui/scenes.h"

#include "core/bundleparts.h"

namespace velotta::Scenes {

namespace {

constexpr char fileName[] = "libvelotta-sync-scenes.so";

EntryPoint resolve(QString* error) {
    static EntryPoint entry = nullptr;
    if (entry) {
        return entry;
    }
    const QString path =
        BundleParts::find(QLatin1String(fileName), VELOTTA_BUILD_DIR, VELOTTA_SCENES_BUILD_PATH);
    // Stays loaded for the rest of the process: its types outlive any one window.
    entry = reinterpret_cast<EntryPoint>(BundleParts::resolve(path, entryPoint, error));
    return entry;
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
