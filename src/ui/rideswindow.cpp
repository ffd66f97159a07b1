#include "ui/rideswindow.h"

#include "app/ridelistmodel.h"
#include "ui/symbolprovider.h"

#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>

Q_LOGGING_CATEGORY(lcRidesWindow, "velotta.ui.rides", QtWarningMsg)

namespace velotta {

RidesWindow::RidesWindow(RideListModel* rides, QObject* parent)
    : QObject(parent)
    , m_rides(rides) {
    // Fusion follows the desktop's palette, light or dark, as the setup window does.
    if (QQuickStyle::name().isEmpty()) {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    }
}

RidesWindow::~RidesWindow() {
    tearDown();
}

void RidesWindow::show() {
    if (!m_window) {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImageProvider(QStringLiteral("symbol"), new SymbolProvider);
        m_engine->rootContext()->setContextProperty(QStringLiteral("rides"), m_rides);
        m_engine->load(QUrl(QStringLiteral("qrc:/velotta/qml/RidesView.qml")));
        const auto roots = m_engine->rootObjects();
        m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.constFirst());
        if (!m_window) {
            qCWarning(lcRidesWindow) << "the Rides window could not be built";
            m_engine.reset();
            return;
        }
        connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible) {
                // Later, not inside the window's own close handling.
                QMetaObject::invokeMethod(this, &RidesWindow::tearDown, Qt::QueuedConnection);
            }
        });
        emit opened();
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void RidesWindow::close() {
    if (m_window) {
        m_window->close();
    }
}

void RidesWindow::tearDown() {
    if (!m_engine) {
        return;
    }
    if (m_window && m_window->isVisible()) {
        return; // shown again before the teardown ran
    }
    auto engine = std::move(m_engine);
    m_window = nullptr;
    engine.reset();
    emit closed();
}

} // namespace velotta
