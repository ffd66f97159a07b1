#include "app/statustext.h"

#include <QCoreApplication>

namespace velotta::StatusText {

namespace {
QString tr(const char* text, const char* comment = nullptr, int n = -1) {
    return QCoreApplication::translate("velotta::StatusText", text, comment, n);
}
} // namespace

QString keyringUnreachable() {
    return tr("Velotta can't reach your keyring to keep your sign-in. Unlock it, or start your desktop's "
              "keyring; Velotta carries on by itself once it answers.");
}

Status status(const Inputs& state) {
    using enum Kind;
    const bool storeAway = state.storeUnreachable || (state.lastResult && state.lastResult->storeUnavailable);
    if (!state.signedIn) {
        if (state.restoringSignIn) {
            return {tr("Opening your saved sign-in"), working};
        }
        if (storeAway) {
            return {keyringUnreachable(), needsAttention};
        }
        return {tr("Sign in to send your Zwift rides"), needsAttention};
    }
    if (!state.hasFolder) {
        return {tr("Choose your Zwift folder"), needsAttention};
    }
    if (storeAway) {
        return {keyringUnreachable(), needsAttention};
    }
    if (state.lastResult && !state.lastResult->ledgerProblem.isEmpty()) {
        // Nothing more is sent until the record can be kept.
        return {state.lastResult->ledgerProblem, needsAttention};
    }
    if (state.sendingDone) {
        //: %1 is the ride being sent, %2 how many this check sends.
        return {tr("Sending your Zwift rides: %1 of %2").arg(*state.sendingDone + 1).arg(state.sendingTotal),
                working};
    }
    if (state.lastResult && state.lastResult->folderUnreadable) {
        // A missing folder means Zwift has not recorded here yet; an existing one lacks permission.
        if (state.folderExists) {
            return {tr("Velotta can't open the Zwift folder. Allow your user to read it in the folder's "
                       "permissions."),
                    needsAttention};
        }
        return {tr("Waiting for Zwift's first ride on this computer"), needsAttention};
    }
    if (state.lastResult && state.lastResult->offline) {
        return {tr("Velotta can't be reached right now; your rides wait and are sent when it answers"),
                needsAttention};
    }
    if (state.lastResult && state.lastResult->failed > 0) {
        return {tr("%n ride(s) will be sent again when Velotta can be reached", nullptr,
                   state.lastResult->failed),
                needsAttention};
    }
    if (state.watchFailed) {
        //: The singular form says "every minute", without the number.
        return {tr("Velotta can't watch the Zwift folder; it checks for new rides every %n minute(s)",
                   nullptr, state.checkEveryMinutes),
                needsAttention};
    }
    if (state.lastResult && !state.lastResult->ledgerNotice.isEmpty()) {
        return {state.lastResult->ledgerNotice, needsAttention};
    }
    if (state.sentTotal == 0) {
        return {tr("Ready for your next Zwift ride"), allGood};
    }
    //: How many rides Velotta Sync has sent to the rider's Velotta account so far.
    return {tr("%n Zwift ride(s) in Velotta", nullptr, state.sentTotal), allGood};
}

QString statusLine(const Inputs& state) {
    return status(state).line;
}

QString lastCheckLine(const std::optional<Instant>& lastCheck, const QLocale& locale) {
    if (!lastCheck) {
        return {};
    }
    const QTime time = lastCheck->toDateTime().toLocalTime().time();
    //: %1 is a time of day in the locale's short format.
    return tr("Last checked at %1").arg(locale.toString(time, QLocale::ShortFormat));
}

} // namespace velotta::StatusText
