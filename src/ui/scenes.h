#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QWindow>
#include <utility>

namespace velotta::Scenes {

// What a window's scene is built from: its QML file and the objects it reads by name.
struct Request {
    QString url;
    QList<std::pair<QString, QObject*>> context;
    bool zwiftImages = false; // "image://zwift": the launcher's icon
};

// A built scene: the engine that owns it and its top-level window. Deleting the engine drops both.
struct Scene {
    QObject* engine = nullptr;
    QWindow* window = nullptr;
    QString error; // why there is no scene
};

// Builds a scene with the Qt Quick side of the app, a library of its own ("libvelotta-sync-scenes.so"
// beside the program's private libraries) loaded at the first window: a tray app that is never
// opened does not load, map or relocate Qt Quick at all.
Scene build(const Request& request);

// The name of the entry point the scene library exports, and its type.
inline constexpr char entryPoint[] = "velotta_build_scene";
using EntryPoint = void (*)(const Request*, Scene*);

} // namespace velotta::Scenes
