#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velotta {

class AppModel;
class RideBook;
class RideNotices;
class RidesWindow;
class SetupWindow;
class SingleInstance;
class TrayMenu;

// The windowed front end: the tray item with its menu and the setup window "setup", both drawn from
// the one app model. Without a tray on the desktop the setup window stands in for the menu.
class DesktopApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Whether the desktop shows tray items; asked of the desktop when not given.
        std::optional<bool> trayAvailable;
    };

    DesktopApp(AppModel& model, SingleInstance* guard, Options options, QObject* parent = nullptr);
    DesktopApp(AppModel& model, SingleInstance* guard, QObject* parent = nullptr);
    ~DesktopApp() override;

    // Shows the tray item and opens the setup window, which closes itself again when the rider is
    // already set up (its first-showing rule). Waits for the model's sign-in to be known first.
    void start();
    // Brings the app to the front and opens the setup window, or brings it forward when open.
    void openSetup();

    // Adds the Rides window: "Your rides…" in the menu and the setup window, the list refreshed
    // after every pass, "Try again" followed by a pass, and notices (when given) about passes.
    void attachRides(RideBook& book, RideNotices* notices);
    void openRides();

    SetupWindow& setupWindow() { return *m_window; }
    RidesWindow* ridesWindow() { return m_rides.get(); }
    TrayMenu* tray() { return m_tray.get(); }

signals:
    void quitRequested();

private:
    void showFirstWindow();
    // Tells the rider at once when the desktop has no keyring at all.
    QCoro::Task<> checkKeyring();

    AppModel& m_model;
    bool m_trayless = false;
    std::unique_ptr<TrayMenu> m_tray;
    std::unique_ptr<SetupWindow> m_window;
    std::unique_ptr<RidesWindow> m_rides;
};

} // namespace velotta
