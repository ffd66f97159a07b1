// The Qt Quick side of the windows, built as a library of its own and loaded at the first window.

#include "ui/qrcodeitem.h"
#include "ui/scenes.h"
#include "ui/screenfit.h"
#include "ui/symbolprovider.h"
#include "ui/zwifticon.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <memory>

namespace {

void prepare() {
    static const bool prepared = [] {
        qmlRegisterType<velotta::QRCodeItem>("Velotta", 1, 0, "QRCode");
        // Small still windows: drawn in software, so no graphics driver stays loaded (tens of MiB)
        // after they close.
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") &&
            qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND")) {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        }
        // Fusion follows the desktop's palette, light or dark.
        if (QQuickStyle::name().isEmpty()) {
            QQuickStyle::setStyle(QStringLiteral("Fusion"));
        }
        return true;
    }();
    Q_UNUSED(prepared);
}

} // namespace

extern "C" Q_DECL_EXPORT void velotta_build_scene(const velotta::Scenes::Request* request,
                                                  velotta::Scenes::Scene* scene) {
    static_assert(std::is_same_v<decltype(&velotta_build_scene), velotta::Scenes::EntryPoint>);
    prepare();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImageProvider(QStringLiteral("symbol"), new velotta::SymbolProvider);
    if (request->zwiftImages) {
        engine->addImageProvider(QStringLiteral("zwift"), new velotta::ZwiftIcon);
    }
    for (const auto& [name, object] : request->context) {
        engine->rootContext()->setContextProperty(name, object);
    }
    engine->load(QUrl(request->url));
    const auto roots = engine->rootObjects();
    auto* window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.constFirst());
    if (!window) {
        scene->error = QStringLiteral("%1 gave no window").arg(request->url);
        return;
    }
    velotta::fitToScreen(window);
    scene->window = window;
    scene->engine = engine.release();
}
