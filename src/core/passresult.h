#pragma once

#include <QString>

namespace velotta {

// What one sync pass did. sent + skipped + failed + waiting is the number of files it selected.
struct PassResult {
    int sent = 0;
    int skipped = 0;
    int failed = 0;
    int waiting = 0;
    bool needsSignIn = false;
    // The folder could not be listed, or went away during the pass (removed, renamed, its mount
    // lost): the rides not yet handled count as waiting, uncharged.
    bool folderUnreadable = false;

    // The server could not be reached or was overloaded: the pass stopped at once and the rides left
    // stay waiting without being charged an attempt.
    bool offline = false;
    // The secret store could not be asked for the session (not the same as being signed out).
    bool storeUnavailable = false;
    // Set when the ledger could not be saved or read: a sentence for the rider naming the path. A pass
    // that cannot record what it sent stops after the ride in hand.
    QString ledgerProblem;
    // Set once when an unreadable ledger was kept aside and the pass started from an empty one.
    QString ledgerNotice;

    friend bool operator==(const PassResult&, const PassResult&) = default;
};

} // namespace velotta
