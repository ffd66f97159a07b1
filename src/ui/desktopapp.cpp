#include "ui/desktopapp.h"

#include "app/account.h"
#include "app/appmodel.h"
#include "app/ridebook.h"
#include "app/ridenotices.h"
#include "platform/onecopy.h"
#include "platform/secretservice.h"
#include "ui/folderchooser.h"
#include "ui/rideswindow.h"
#include "ui/setupwindow.h"
#include "ui/traymenu.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QSystemTrayIcon>

namespace velotta {

DesktopApp::DesktopApp(AppModel& model, SingleInstance* guard, QObject* parent)
    : DesktopApp(model, guard, Options{}, parent) {}

DesktopApp::DesktopApp(AppModel& model, SingleInstance* guard, Options options, QObject* parent)
    : QObject(parent)
    , m_model(model) {
    // A Wayland compositor matches the windows to the desktop entry (its name and icon) by this.
    QGuiApplication::setDesktopFileName(QStringLiteral("velotta-sync"));
    m_trayless = !options.trayAvailable.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    m_window = std::make_unique<SetupWindow>(&m_model, m_trayless);
    connect(m_window.get(), &SetupWindow::quitRequested, this, &DesktopApp::quitRequested);
    if (!m_trayless) {
        m_tray = std::make_unique<TrayMenu>(m_model);
        connect(m_tray.get(), &TrayMenu::openSetupRequested, this, &DesktopApp::openSetup);
        connect(m_tray.get(), &TrayMenu::quitRequested, this, &DesktopApp::quitRequested);
    }
    if (guard) {
        connect(guard, &SingleInstance::activationRequested, this, &DesktopApp::openSetup);
    }
    connect(&m_model, &AppModel::activateRequested, this, [this] {
        if (m_window->window()) {
            m_window->show();
        }
    });
    m_model.setFolderChooser([](const QString& start, const QString& message, const QString& confirm) {
        return FolderChooser::choose(FolderChooser::startFolder(start, QDir::homePath()), message, confirm);
    });
}

DesktopApp::~DesktopApp() = default;

void DesktopApp::start() {
    if (m_tray) {
        m_tray->show();
    }
    // The first-showing rule needs to know whether the rider is signed in.
    if (m_model.restoringSignIn()) {
        checkKeyring();
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(m_model.account(), &Account::restoringChanged, this, [this, connection] {
            if (!m_model.restoringSignIn()) {
                disconnect(*connection);
                showFirstWindow();
            }
        });
        return;
    }
    showFirstWindow();
}

QCoro::Task<> DesktopApp::checkKeyring() {
    QPointer<DesktopApp> self(this);
    const auto presence = co_await SecretService::presence();
    if (!self || presence == SecretService::Presence::present || !m_model.restoringSignIn()) {
        co_return;
    }
    // A desktop without any keyring: nothing will answer, so the rider is told at once what is
    // missing rather than after the start-up wait. The account keeps asking in the background, so a
    // keyring started later is still found.
    m_window->setKeyringMissing(true);
    connect(m_model.account(), &Account::recovered, m_window.get(),
            [this] { m_window->setKeyringMissing(false); });
    m_model.account()->storeUnavailableSeen();
}

void DesktopApp::showFirstWindow() {
    if (!m_window->hasAppeared()) {
        m_window->show();
    }
}

void DesktopApp::openSetup() {
    m_window->show();
}

void DesktopApp::attachRides(RideBook& book, RideNotices* notices) {
    m_rides = std::make_unique<RidesWindow>(book.list());
    m_window->setRides(book.list());
    connect(m_window.get(), &SetupWindow::ridesRequested, this, &DesktopApp::openRides);
    if (m_tray) {
        m_tray->setRides(book.list());
        connect(m_tray.get(), &TrayMenu::openRidesRequested, this, &DesktopApp::openRides);
    }
    // "Try again" makes the rides due; the book has the model send them.
    connect(book.list(), &RideListModel::retryRequested, &book,
            [this, &book](const QStringList& keys) { book.retry(keys, m_model.folderText()); });
    connect(&m_model, &AppModel::passFinished, &book, [this, &book, notices](const PassResult& result) {
        [](QPointer<RideBook> rides, QPointer<RideNotices> notifier, QString folder,
           PassResult passResult) -> QCoro::Task<> {
            const RideHistory history = co_await rides->refresh(folder);
            if (rides && notifier) {
                notifier->passFinished(passResult, history);
            }
        }(&book, notices, m_model.folderText(), result);
    });
    if (notices) {
        // No notices while the rider is looking at one of our windows.
        const auto windowsOpen = [this, notices] {
            notices->setWindowOpen(m_window->isOpen() || m_rides->isOpen());
        };
        connect(m_window.get(), &SetupWindow::opened, notices, windowsOpen);
        connect(m_window.get(), &SetupWindow::closed, notices, windowsOpen);
        connect(m_rides.get(), &RidesWindow::opened, notices, windowsOpen);
        connect(m_rides.get(), &RidesWindow::closed, notices, windowsOpen);
        windowsOpen();
        m_window->setNotificationsEnabled(notices->enabled());
        connect(m_window.get(), &SetupWindow::notificationsEnabledChanged, notices, &RideNotices::setEnabled);
        connect(notices, &RideNotices::openRidesRequested, this, &DesktopApp::openRides);
    }
    // What needs attention at start-up is shown in the menu, not announced.
    [](QPointer<RideBook> rides, QPointer<RideNotices> notifier, QString folder) -> QCoro::Task<> {
        const RideHistory history = co_await rides->refresh(folder);
        if (rides && notifier) {
            notifier->noteHistory(history);
        }
    }(&book, notices, m_model.folderText());
}

void DesktopApp::openRides() {
    if (m_rides) {
        m_rides->show();
    }
}

} // namespace velotta
