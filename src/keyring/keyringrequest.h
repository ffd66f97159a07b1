#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

namespace velotta {

// One job for the secret-store helper (`velotta-sync-keyring`), as the program hands it over on the
// helper's standard input: never on its command line, which every user of the machine can read.
struct KeyringRequest {
    enum class Operation : quint8 { read = 1, write = 2, remove = 3 };

    Operation operation = Operation::read;
    QString service;
    QString key;
    QByteArray secret; // what a write stores; empty otherwise
    // How long the helper may take before it gives up by itself, so that a helper whose program
    // stopped waiting never lingers on a silent store.
    std::chrono::milliseconds timeout{5000};

    // A session is a few hundred bytes; anything near this is not one of ours.
    static constexpr qsizetype maxBytes = 64 * 1024;

    QByteArray encode() const;
    // Nothing for anything but one whole request of at most maxBytes.
    static std::optional<KeyringRequest> decode(const QByteArray& bytes);

    friend bool operator==(const KeyringRequest&, const KeyringRequest&) = default;
};

// The helper's answer on its standard output.
struct KeyringAnswer {
    enum class Kind : quint8 {
        done = 1,        // read: secret holds the value; write and remove: the store took it
        notFound = 2,    // the store holds no such item
        unavailable = 3, // no session bus, no secret store, locked, refused, or any other failure
    };

    Kind kind = Kind::unavailable;
    QByteArray secret;

    QByteArray encode() const;
    static std::optional<KeyringAnswer> decode(const QByteArray& bytes);

    friend bool operator==(const KeyringAnswer&, const KeyringAnswer&) = default;
};

} // namespace velotta
