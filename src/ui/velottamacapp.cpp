/*
 * Connects the application model to a setup window and, where a system tray exists, to a tray
 * menu. The constructor only builds and wires these; start() then shows the tray and, once any
 * sign-in being restored has settled, the first window. Tray requests and a second launch both end
 * in openSetup(), while quit requests from window and tray are passed on as one signal.
 */
#include "ui/velottamacapp.h"

#include "app/appmodel.h"
#include "platform/onecopy.h"
#include "ui/setupwindow.h"
#include "ui/traymenu.h"

#include <QFileDialog>
#include <QSystemTrayIcon>

namespace velotta {

VelottaMacApp::VelottaMacApp(AppModel& model, SingleInstance* guard, QObject* parent)
    : VelottaMacApp(model, guard, Options{}, parent) {}

VelottaMacApp::VelottaMacApp(AppModel& model, SingleInstance* guard, Options options, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    // A value in the options wins over what the system reports, so false forces the trayless form
    // even where a tray exists.
    m_trayless = !options.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    m_window = std::make_unique<SetupWindow>(&m_model, m_trayless);
    connect(m_window.get(), &SetupWindow::quitRequested, this, &VelottaMacApp::quitRequested);
    if (!m_trayless) {
        m_tray = std::make_unique<TrayMenu>(m_model);
        connect(m_tray.get(), &TrayMenu::openSetupRequested, this, &VelottaMacApp::openSetup);
        connect(m_tray.get(), &TrayMenu::quitRequested, this, &VelottaMacApp::quitRequested);
    }
    // Without a guard, a second launch has no way to reach this object.
    if (guard) {
        connect(guard, &SingleInstance::activationRequested, this, &VelottaMacApp::openSetup);
    }
    const auto showFolderState = [this] {
        const auto& result = m_model.lastResult();
        m_window->setFolderUnreadable(result && result->folderUnreadable);
    };
    connect(&m_model, &AppModel::lastResultChanged, this, showFolderState);
    // The signal only tells of later changes, so the state already in the model is applied once by
    // hand. No result yet counts as readable.
    showFolderState();
    connect(&m_model, &AppModel::activateRequested, this, [this] {
        // Unlike openSetup(), this does nothing while the setup window has no underlying window.
        if (m_window->window()) {
            m_window->show();
        }
    });
    m_model.setFolderChooser([](const QString& start, const QString& message, const QString& confirm) {
        QFileDialog dialog(nullptr, message, start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, confirm);
        // Cancelling gives an empty optional, not an empty path. Both returns spell out the type
        // because the lambda's return type is deduced from them and must agree.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::optional<QString>();
        }
        return std::optional<QString>(dialog.selectedFiles().constFirst());
    });
}

VelottaMacApp::~VelottaMacApp() = default;

void VelottaMacApp::start() {
    if (m_tray) {
        m_tray->show();
    }
    // The first-showing rule needs to know whether the rider is signed in.
    if (m_model.restoringSignIn()) {
        // The slot has to disconnect itself, but its handle exists only after connect() returns.
        // The shared holder is captured first and filled afterwards.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(&m_model, &AppModel::restoringSignInChanged, this, [this, connection] {
            if (!m_model.restoringSignIn()) {
                // Without this, a later restore would run the first showing again.
                disconnect(*connection);
                showFirstWindow();
            }
        });
        return;
    }
    showFirstWindow();
}

void VelottaMacApp::showFirstWindow() {
    // The window may already have been opened from the tray or by a second launch while sign-in
    // was being restored.
    if (!m_window->hasAppeared()) {
        m_window->show();
    }
}

void VelottaMacApp::openSetup() {
    m_window->show();
}

} // namespace velotta
