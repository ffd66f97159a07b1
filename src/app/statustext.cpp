#include "app/statustext.h"

namespace velotta::StatusText {

QString keyringUnreachable() {
    return QStringLiteral("Velotta can't reach your keyring to keep your sign-in. Unlock it, or start "
                          "your desktop's keyring; Velotta carries on by itself once it answers.");
}

Status status(const Inputs& state) {
    using enum Kind;
    const bool storeAway = state.storeUnreachable || (state.lastResult && state.lastResult->storeUnavailable);
    if (!state.signedIn) {
        if (state.restoringSignIn) {
            return {QStringLiteral("Opening your saved sign-in"), working};
        }
        if (storeAway) {
            return {keyringUnreachable(), needsAttention};
        }
        return {QStringLiteral("Sign in to send your Zwift rides"), needsAttention};
    }
    if (!state.hasFolder) {
        return {QStringLiteral("Choose your Zwift folder"), needsAttention};
    }
    if (storeAway) {
        return {keyringUnreachable(), needsAttention};
    }
    if (state.lastResult && !state.lastResult->ledgerProblem.isEmpty()) {
        // Nothing more is sent until the record can be kept.
        return {state.lastResult->ledgerProblem, needsAttention};
    }
    if (state.sendingDone) {
        return {QStringLiteral("Sending your Zwift rides: %1 of %2")
                    .arg(*state.sendingDone + 1)
                    .arg(state.sendingTotal),
                working};
    }
    if (state.lastResult && state.lastResult->folderUnreadable) {
        // A missing folder means Zwift has not recorded here yet; an existing one lacks permission.
        if (state.folderExists) {
            return {QStringLiteral("Velotta can't open the Zwift folder. Allow your user to read it in the "
                                   "folder's permissions."),
                    needsAttention};
        }
        return {QStringLiteral("Waiting for Zwift's first ride on this computer"), needsAttention};
    }
    if (state.lastResult && state.lastResult->offline) {
        return {QStringLiteral("Velotta can't be reached right now; your rides wait and are sent when it "
                               "answers"),
                needsAttention};
    }
    if (state.lastResult && state.lastResult->failed > 0) {
        const int failed = state.lastResult->failed;
        const QString rides = failed == 1 ? QStringLiteral("1 ride") : QStringLiteral("%1 rides").arg(failed);
        return {rides + QStringLiteral(" will be sent again when Velotta can be reached"), needsAttention};
    }
    if (state.watchFailed) {
        const QString every = state.checkEveryMinutes == 1
                                  ? QStringLiteral("minute")
                                  : QStringLiteral("%1 minutes").arg(state.checkEveryMinutes);
        return {QStringLiteral("Velotta can't watch the Zwift folder; it checks for new rides every ") +
                    every,
                needsAttention};
    }
    if (state.lastResult && !state.lastResult->ledgerNotice.isEmpty()) {
        return {state.lastResult->ledgerNotice, needsAttention};
    }
    if (state.sentTotal == 0) {
        return {QStringLiteral("Ready for your next Zwift ride"), allGood};
    }
    if (state.sentTotal == 1) {
        return {QStringLiteral("1 Zwift ride in Velotta"), allGood};
    }
    return {QStringLiteral("%1 Zwift rides in Velotta").arg(state.sentTotal), allGood};
}

QString statusLine(const Inputs& state) {
    return status(state).line;
}

QString lastCheckLine(const std::optional<Instant>& lastCheck, const QLocale& locale) {
    if (!lastCheck) {
        return {};
    }
    const QTime time = lastCheck->toDateTime().toLocalTime().time();
    return QStringLiteral("Last checked at ") + locale.toString(time, QLocale::ShortFormat);
}

} // namespace velotta::StatusText
