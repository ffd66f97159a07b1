#include "ui/setupwindow.h"

#include "ui/scenes.h"
#include "ui/setupview.h"
#include "ui/zwiftlauncher.h"

#include <QLoggingCategory>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif

Q_LOGGING_CATEGORY(lcSetupWindow, "velotta.ui.setup", QtWarningMsg)

namespace velotta {

SetupWindow::SetupWindow(QObject* model, bool trayless, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_trayless(trayless) {}

SetupWindow::~SetupWindow() {
    tearDown();
}

bool SetupWindow::zwiftIconFound() const {
    return !ZwiftLauncher::iconSource().isEmpty();
}

void SetupWindow::setRides(QObject* rides) {
    if (rides != m_rides) {
        m_rides = rides;
        emit ridesChanged();
    }
}

void SetupWindow::setNotificationsEnabled(bool on) {
    if (on != m_notificationsEnabled) {
        m_notificationsEnabled = on;
        emit notificationsEnabledChanged(on);
    }
}

void SetupWindow::setKeyringMissing(bool missing) {
    if (missing != m_keyringMissing) {
        m_keyringMissing = missing;
        emit keyringMissingChanged();
    }
}

QString SetupWindow::keyringMissingText() {
    return tr("Velotta Sync keeps your sign-in in your desktop's keyring, and this desktop has none "
              "running. Install one, such as GNOME Keyring (the gnome-keyring package) or KeePassXC "
              "with its Secret Service turned on, then log out and back in. Until then you can sign "
              "in, but you will be asked again next time.");
}

int SetupWindow::numericCount(const QString& text) const {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isNumber(); }));
}

QString SetupWindow::timeLeft(int ridesLeft) const {
    return SetupView::timeLeft(ridesLeft);
}

void SetupWindow::show() {
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
        return;
    }
    const bool isSetUp = m_model->property("isSetUp").toBool();
    // Without a tray the window is the only way back into the app, so it always stays.
    const bool closeNow =
        !m_trayless && SetupView::closesAtFirstShowing(m_firstAppear, isSetUp, SetupView::demoMode());
    m_firstAppear = false;
    if (closeNow) {
        // Closed the moment it would be shown: no scene is built at all.
        return;
    }
    build();
}

void SetupWindow::build() {
    Scenes::Scene scene =
        Scenes::build({QStringLiteral("qrc:/velotta/qml/SetupView.qml"),
                       {{QStringLiteral("model"), m_model}, {QStringLiteral("setup"), this}},
                       true});
    m_engine.reset(scene.engine);
    m_window = scene.window;
    if (!m_window) {
        qCWarning(lcSetupWindow) << "the setup window could not be built:" << scene.error;
        m_engine.reset();
        return;
    }
    connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible) {
            // Later, not inside the window's own close handling.
            QMetaObject::invokeMethod(this, &SetupWindow::tearDown, Qt::QueuedConnection);
        }
    });
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    emit opened();
}

void SetupWindow::close() {
    if (m_window) {
        // Hidden, then dropped with its scene (see tearDown): the same as the rider closing it.
        m_window->hide();
    }
}

void SetupWindow::tearDown() {
    if (!m_engine) {
        return;
    }
    if (m_window && m_window->isVisible()) {
        return; // shown again before the teardown ran
    }
    auto engine = std::move(m_engine);
    m_window = nullptr;
    // The QR view stops its pairing job as it goes; make sure of it when the scene is dropped whole.
    if (auto* pairing = m_model->property("phonePairing").value<QObject*>()) {
        QMetaObject::invokeMethod(pairing, "stop");
    }
    engine.reset();
#ifdef __GLIBC__
    // Hand the scene's freed memory back to the system: an idle tray app should stay small.
    malloc_trim(0);
#endif
    emit closed();
}

void SetupWindow::syncNow() {
    QMetaObject::invokeMethod(m_model, "syncNow", Qt::QueuedConnection);
}

void SetupWindow::chooseFolder() {
    QMetaObject::invokeMethod(m_model, "chooseFolder", Qt::QueuedConnection);
}

void SetupWindow::quit() {
    emit quitRequested();
}

void SetupWindow::cardShown(const QString& card) {
    // Tests wait for this line (QT_LOGGING_RULES="velotta.ui.setup.info=true").
    qCInfo(lcSetupWindow).noquote() << "setup card:" << card;
}

void SetupWindow::noticeShown(const QString& notice) {
    qCInfo(lcSetupWindow).noquote() << "setup notice:" << notice;
}

} // namespace velotta
