/*
 * Turns the app model's state into the list of entries the tray menu shows, as plain values with
 * no widget involved. state() copies what it needs from the model, and elements() lays out the
 * menu from that copy and a ready version line, without going back to the model.
 */
#include "ui/menucontent.h"

#include "app/appmodel.h"
#include "app/ridehistory.h"
#include "ui/abouttext.h"

#include <velotta/config.h>

namespace velotta {

namespace {

// Checks the type because toString() would also turn a number into text: a build number given as
// the integer 57 counts as empty, so "2.1" with it gives "Version 2.1 ()".
QString textOf(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

MenuContent::State MenuContent::state(const AppModel& model) {
    State state;
    state.statusLine = model.statusLine();
    const QString lastCheck = model.lastCheckLine();
    if (!lastCheck.isEmpty()) {
        state.lastCheckLine = lastCheck;
    }
    state.isSetUp = model.isSetUp();
    // ridesAvailable and attentionCount keep their defaults, false and 0; a caller with a Rides
    // window fills them in before elements().
    return state;
}

QList<MenuContent::Element> MenuContent::elements(const State& state, const QString& versionLine) {
    using Kind = Element::Kind;
    using Action = Element::Action;
    QList<Element> menu;
    // The shortest menu, before setup and without a last check or rides, has seven entries:
    // status, separator, Set up…, separator, version, About and Quit.
    menu.append({Kind::text, state.statusLine, Action::none, {}});
    if (state.lastCheckLine) {
        menu.append({Kind::text, *state.lastCheckLine, Action::none, {}});
    }
    menu.append({Kind::separator, {}, Action::none, {}});
    if (state.isSetUp) {
        menu.append({Kind::item, tr("Send new rides now"), Action::syncNow, {}});
        menu.append({Kind::item, tr("Change Zwift folder…"), Action::chooseFolder, {}});
    }
    menu.append({Kind::item, state.isSetUp ? tr("Settings…") : tr("Set up…"), Action::openSetup, {}});
    if (state.ridesAvailable) {
        if (state.attentionCount > 0) {
            menu.append({Kind::text, RideHistory::attentionText(state.attentionCount), Action::none, {}});
        }
        menu.append({Kind::item, tr("Your rides…"), Action::openRides, {}});
    }
    menu.append({Kind::separator, {}, Action::none, {}});
    menu.append({Kind::text, versionLine, Action::none, {}});
    //: The menu item that opens the About box.
    menu.append({Kind::item, tr("About Velotta Sync…"), Action::about, {}});
    menu.append({Kind::item, tr("Quit Velotta Sync"), Action::quit, QKeySequence(Qt::CTRL | Qt::Key_Q)});
    return menu;
}

QString MenuContent::versionLine(const QVariant& shortVersion, const QVariant& buildNumber) {
    //: %1 is the version, %2 the build number.
    return tr("Version %1 (%2)").arg(textOf(shortVersion), textOf(buildNumber));
}

QString MenuContent::versionLine() {
    //: %1 is the version and build, e.g. "1.2.0 (57)".
    return tr("Version %1").arg(version());
}

QString MenuContent::version() {
    return QString::fromUtf8(config::appVersion) + QStringLiteral(" (") +
           QStringLiteral(VELOTTA_BUILD_NUMBER) + QStringLiteral(")");
}

} // namespace velotta
