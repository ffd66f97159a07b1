#pragma once

namespace velotta {

// What one sync pass did. sent + skipped + failed + waiting is the number of files it selected.
struct PassResult {
    int sent = 0;
    int skipped = 0;
    int failed = 0;
    int waiting = 0;
    bool needsSignIn = false;
    bool folderUnreadable = false;

    friend bool operator==(const PassResult&, const PassResult&) = default;
};

} // namespace velotta
