/*
 * Shows the ride list in a Qt Quick window that exists only while it is in use. show() builds the
 * scene if there is none; hiding the window, by close() or otherwise, queues tearDown(), which
 * frees the engine and then emits closed().
 */
#include "ui/rideswindow.h"

#include "app/ridelistmodel.h"
#include "ui/scenes.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRidesWindow, "velotta.ui.rides", QtWarningMsg)

namespace velotta {

RidesWindow::RidesWindow(RideListModel* rides, QObject* parent)
    : QObject(parent)
    , m_rides(rides) {}

RidesWindow::~RidesWindow() {
    tearDown();
}

void RidesWindow::show() {
    if (!m_window) {
        Scenes::Scene scene = Scenes::build(
            {QStringLiteral("qrc:/velotta/qml/RidesView.qml"), {{QStringLiteral("rides"), m_rides}}, false});
        m_engine.reset(scene.engine);
        m_window = scene.window;
        if (!m_window) {
            qCWarning(lcRidesWindow) << "the Rides window could not be built:" << scene.error;
            m_engine.reset();
            return;
        }
        connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible) {
                // Later, not inside the window's own close handling.
                QMetaObject::invokeMethod(this, &RidesWindow::tearDown, Qt::QueuedConnection);
            }
        });
        // Sent once for each scene built, before the window is visible; bringing an open window
        // forward does not repeat it.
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
    // Both members are cleared before the scene is destroyed, so code that runs during its
    // destruction finds isOpen() false.
    auto engine = std::move(m_engine);
    m_window = nullptr;
    engine.reset();
    emit closed();
}

} // namespace velotta
