#pragma once

#include <QString>

namespace velotta::devbackend {

class Clock;
class Console;
class Faults;
class Mailbox;
class Pairings;
class RequestLog;
class RideStore;
class Riders;
class Sessions;
struct Options;

// What the request handlers share: the stand-in's stores and settings.
struct State {
    const Options& options;
    Console& console;
    Clock& clock;
    Riders& riders;
    Mailbox& mailbox;
    Sessions& sessions;
    Pairings& pairings;
    RideStore& rides;
    Faults& faults;
    RequestLog& log;
    QString origin;   // http://127.0.0.1:PORT
    QString stateDir; // where rides and sessions are kept
};

} // namespace velotta::devbackend
