#pragma once

#include <QCoreApplication>
#include <QString>

namespace velotta {

// The setup window's rules that need no scene: the time-left sentence and the first-showing rule.
class SetupView {
    Q_DECLARE_TR_FUNCTIONS(SetupView)

public:
    // The sentence for n rides still to send, at 15 seconds a ride, whole minutes rounded up.
    static QString timeLeft(int ridesLeft);

    // Whether the first showing of the window closes it again at once: only the very first showing,
    // only for a rider already set up, and not in demonstration mode ("VELOTTA_DEMO" set).
    static bool closesAtFirstShowing(bool firstAppear, bool isSetUp, bool demo);
    // Whether the process runs in demonstration mode: "VELOTTA_DEMO" is set, even to the empty text.
    static bool demoMode();
};

} // namespace velotta
