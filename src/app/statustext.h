#pragma once

#include "core/instant.h"
#include "core/passresult.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace velotta {

// The one-line texts the tray menu and the windowless front end show, from the model's state.
namespace StatusText {

struct Inputs {
    bool signedIn = false;
    bool restoringSignIn = false;  // the secret store has not answered yet
    bool storeUnreachable = false; // the secret store did not answer after the start-up window
    bool hasFolder = false;
    bool folderExists = false; // only read when the last pass could not open the folder
    std::optional<int> sendingDone;
    int sendingTotal = 0;
    std::optional<PassResult> lastResult;
    int sentTotal = 0;
    bool watchFailed = false; // the folder cannot be watched: only the timer's passes find rides
    int checkEveryMinutes = 5;
};

// What the line tells the rider, for the symbol drawn beside it: the check mark only where all is
// well; every line that asks the rider to act or says rides wait needs attention.
enum class Kind { allGood, working, needsAttention };

struct Status {
    QString line;
    Kind kind = Kind::allGood;
};

Status status(const Inputs& state);
QString statusLine(const Inputs& state);
// Said whenever the sign-in cannot be read or saved because the secret store does not answer.
QString keyringUnreachable();
// "Last checked at" and the local time in the locale's short style; empty without a check.
QString lastCheckLine(const std::optional<Instant>& lastCheck, const QLocale& locale = QLocale());

} // namespace StatusText
} // namespace velotta
