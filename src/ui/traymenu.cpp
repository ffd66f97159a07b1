/*
 * Keeps a tray icon and its menu in step with the app model. Change signals lead to rebuild(),
 * which turns the current state into a list of elements and recreates the menu's actions only when
 * that list differs from the one last drawn. Chosen items act on the model, emit a signal for
 * others to handle, or open the about window here. The icon follows a separate path: show()
 * creates the panel watcher, whose colour changes lead to updateIcon().
 */
#include "ui/traymenu.h"

#include "app/appmodel.h"
#include "app/ridelistmodel.h"
#include "ui/abouttext.h"
#include "ui/traymark.h"
#include "ui/traypanel.h"
#include "updates/updates.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>

Q_LOGGING_CATEGORY(lcTray, "velotta.ui.tray", QtWarningMsg)

namespace velotta {

TrayMenu::TrayMenu(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_versionLine(MenuContent::versionLine())
    , m_menu(std::make_unique<QMenu>())
    , m_icon(std::make_unique<QSystemTrayIcon>()) {
    m_icon->setIcon(TrayMark::image());
    m_icon->setToolTip(QStringLiteral("Velotta Sync"));
    // The tray icon does not take ownership of the menu. m_menu is declared before m_icon, so the
    // icon is destroyed first and never holds a deleted menu.
    m_icon->setContextMenu(m_menu.get());
    // A left click opens the same menu: the tray item is the app's one everyday view.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    m_menu->popup(QCursor::pos());
                }
            });
    // The open menu holds the keyboard; its quit key must still end the app.
    m_menu->installEventFilter(this);
    connect(&m_model, &AppModel::statusLineChanged, this, &TrayMenu::rebuild);
    connect(&m_model, &AppModel::lastCheckLineChanged, this, &TrayMenu::rebuild);
    connect(&m_model, &AppModel::isSetUpChanged, this, &TrayMenu::rebuild);
    // Tests and support see each pass end in the log (QT_LOGGING_RULES="velotta.ui.tray.info=true").
    connect(&m_model, &AppModel::passFinished, this, [] { qCInfo(lcTray) << "pass finished"; });
    // The first build fills the menu without waiting for a signal, so it has its entries before
    // the icon is shown.
    rebuild();
}

// Defaulted here rather than in the header, which only forward-declares the types held by
// std::unique_ptr; their deleters need the full definitions.
TrayMenu::~TrayMenu() = default;

void TrayMenu::show() {
    m_icon->show();
    // The tray host is known once the item is shown; its colours are read then and followed.
    if (!m_panel) {
        // Created on the first call only, so showing the item again does not connect the colour
        // signal a second time.
        m_panel = TrayPanel::create();
        connect(m_panel.get(), &TrayPanel::foregroundChanged, this, &TrayMenu::updateIcon);
        updateIcon();
    }
    // Tests and benchmarks wait for this line (QT_LOGGING_RULES="velotta.ui.tray.info=true").
    qCInfo(lcTray) << "tray icon shown";
}

void TrayMenu::updateIcon() {
    // Without a panel watcher, or while the host names no colour, the icon goes back to the
    // session's default mark. This also covers a host that stops naming a colour after giving one.
    if (const auto foreground = m_panel ? m_panel->foreground() : std::nullopt) {
        m_icon->setIcon(TrayMark::make(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                       TrayMark::forForeground(*foreground)));
    } else {
        m_icon->setIcon(TrayMark::image());
    }
}

bool TrayMenu::isVisible() const {
    return m_icon->isVisible();
}

void TrayMenu::setRides(RideListModel* rides) {
    // The list is not owned and the pointer is used on each rebuild, so it must outlive this menu.
    m_rides = rides;
    connect(m_rides, &RideListModel::historyChanged, this, &TrayMenu::rebuild);
    rebuild();
}

bool TrayMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_menu.get() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        for (const auto& element : m_elements) {
            // The emptiness test must come first, since element.shortcut[0] reads the first key
            // combination. Only the quit element is matched; other keys go on to the menu's own
            // handling.
            if (!element.shortcut.isEmpty() && key->keyCombination() == element.shortcut[0] &&
                element.action == MenuContent::Element::Action::quit) {
                m_menu->close();
                emit quitRequested();
                // Returning true consumes the key press, so the menu does not handle it as well.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void TrayMenu::rebuild() {
    auto state = MenuContent::state(m_model);
    if (m_rides) {
        state.ridesAvailable = true;
        state.attentionCount = m_rides->attentionCount();
    }
    const auto elements = MenuContent::elements(state, m_versionLine);
    // Several signals can lead here with nothing visible changed. Returning early then leaves the
    // existing actions alone, so a menu the user has open is not emptied under the pointer.
    if (elements == m_elements) {
        return;
    }
    m_elements = elements;
    // Clearing deletes the actions the menu owns, and their connections go with them, so the
    // connections made below do not pile up over rebuilds.
    m_menu->clear();
    using Kind = MenuContent::Element::Kind;
    using Action = MenuContent::Element::Action;
    for (const auto& element : m_elements) {
        switch (element.kind) {
        case Kind::separator:
            m_menu->addSeparator();
            break;
        case Kind::text: {
            // A line of text: shown, never chosen.
            QAction* line = m_menu->addAction(element.text);
            line->setEnabled(false);
            break;
        }
        case Kind::item: {
            QAction* item = m_menu->addAction(element.text);
            if (!element.shortcut.isEmpty()) {
                item->setShortcut(element.shortcut);
                item->setShortcutContext(Qt::ApplicationShortcut);
                // Context menus may hide shortcuts by platform or style default; this asks for the
                // key to be displayed beside the item.
                item->setShortcutVisibleInContextMenu(true);
            }
            switch (element.action) {
            case Action::syncNow:
                connect(item, &QAction::triggered, &m_model, &AppModel::syncNow);
                break;
            case Action::chooseFolder:
                // Queued: the folder chooser runs its own loop; the menu closes first.
                connect(item, &QAction::triggered, &m_model, &AppModel::chooseFolder, Qt::QueuedConnection);
                break;
            case Action::openSetup:
                connect(item, &QAction::triggered, this, &TrayMenu::openSetupRequested);
                break;
            case Action::quit:
                connect(item, &QAction::triggered, this, &TrayMenu::quitRequested);
                break;
            case Action::openRides:
                connect(item, &QAction::triggered, this, &TrayMenu::openRidesRequested);
                break;
            case Action::about:
                connect(item, &QAction::triggered, this, &TrayMenu::showAbout);
                break;
            case Action::none:
                break;
            }
            break;
        }
        }
    }
}

// The about window: drawn from AboutText, never modal, one at a time.
void TrayMenu::showAbout() {
    // m_about is a QPointer and the box deletes itself on close, so the pointer turns null and the
    // next call builds a new box. While one is still open, the call only brings it to the front.
    if (!m_about) {
        const AboutText::Content about = AboutText::content(
            MenuContent::version(), Updates::packageManaged(QCoreApplication::applicationDirPath()));
        m_about = new QMessageBox(QMessageBox::Information, about.title, about.heading, QMessageBox::Close);
        m_about->setInformativeText(about.blocks.join(QStringLiteral("\n\n")));
        m_about->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_about->setAttribute(Qt::WA_DeleteOnClose);
        m_about->setModal(false);
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

} // namespace velotta
