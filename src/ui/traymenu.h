#pragma once

#include "ui/menucontent.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QMenu;
class QMessageBox;
class QSystemTrayIcon;

namespace velotta {

class AppModel;
class RideListModel;
class TrayPanel;

// The tray item: the mark and a menu drawn from MenuContent, built again whenever the app model's
// status, last check or set-up state changes.
class TrayMenu : public QObject {
    Q_OBJECT
public:
    explicit TrayMenu(AppModel& model, QObject* parent = nullptr);
    ~TrayMenu() override;

    void show();
    bool isVisible() const;
    QMenu* menu() const { return m_menu.get(); }
    const QList<MenuContent::Element>& elements() const { return m_elements; }
    // Adds "Your rides…" and the attention line, kept current with the list.
    void setRides(RideListModel* rides);

signals:
    void openSetupRequested();
    void quitRequested();
    void openRidesRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void showAbout();
    // The mark in the colour the tray host asks for, where it says; otherwise the mark for any panel.
    void updateIcon();

    AppModel& m_model;
    QString m_versionLine;
    QPointer<QMessageBox> m_about;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<TrayPanel> m_panel;
    QList<MenuContent::Element> m_elements;
    RideListModel* m_rides = nullptr;
};

} // namespace velotta
