#pragma once

#include <QCoreApplication>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace velotta {

class AppModel;

// What the tray menu shows, from top to bottom, computed from the app model's state. The tray only
// draws these elements; every change of the state builds them again.
class MenuContent {
    Q_DECLARE_TR_FUNCTIONS(MenuContent)

public:
    // The part of the app model the menu reads.
    struct State {
        QString statusLine;
        std::optional<QString> lastCheckLine;
        bool isSetUp = false;
        // The Rides window is there to open, and how many rides in it need the rider's attention.
        bool ridesAvailable = false;
        int attentionCount = 0;
        friend bool operator==(const State&, const State&) = default;
    };

    struct Element {
        enum class Kind { text, separator, item };
        enum class Action { none, syncNow, chooseFolder, openSetup, quit, openRides, about };
        Kind kind = Kind::text;
        QString text;
        Action action = Action::none;
        QKeySequence shortcut;
        friend bool operator==(const Element&, const Element&) = default;
    };

    static State state(const AppModel& model);
    static QList<Element> elements(const State& state, const QString& versionLine);

    // "Version 2.1 (57)"; a value that is missing or not text counts as the empty text.
    static QString versionLine(const QVariant& shortVersion, const QVariant& buildNumber);
    // The version line of this build.
    static QString versionLine();
    // This build's version and build number, "1.2.0 (57)", as the version line and --version say it.
    static QString version();
};

} // namespace velotta
