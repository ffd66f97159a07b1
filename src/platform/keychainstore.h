#pragma once

#include "core/sessionstore.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <optional>

namespace velotta {

// The rider session as one secret in the user's secret store (the Secret Service on Linux), under
// the service name (the bundle id) and a key naming the backend that issued it, stored as compact
// JSON: "session" for the backend the build was made for (where earlier versions kept it), "session
// <origin>" for any other, so a session is only ever sent back to the backend it came from.
//
// load(), save() and lookup() are synchronous and may be called from any thread, with or without
// an event loop: the work runs on one private worker thread shared by every store, and the caller
// waits for the answer at most `timeout`. A store that does not answer in time counts as
// unavailable; its late answer is dropped. Needs a QCoreApplication.
//
// The secret itself is read and written by a short-lived helper program (velotta-sync-keyring,
// beside the program's private libraries), so this process never loads the secret-store library
// (libsecret, GIO and their threads); which item holds the session, and when it changed, is asked
// of the Secret Service over D-Bus directly. A helper that is missing, crashes or does not answer
// in time makes the store unavailable, never empty: the rider is not signed out by it.
class KeychainStore final : public SessionStore {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{5000};
    static constexpr char account[] = "session";

    // The app's store for the backend the build was made for: service = the bundle id of the build.
    KeychainStore();
    // The app's store for the backend at origin (scheme, host and port; a path is ignored).
    explicit KeychainStore(const QUrl& backend);
    // helper: the secret-store helper program to run; empty for the one beside the program.
    explicit KeychainStore(QString service, std::chrono::milliseconds timeout = defaultTimeout,
                           QString key = QString::fromLatin1(account), QString helper = QString());

    // The key of the session issued by the backend at origin.
    static QString keyFor(const QUrl& backend);
    ~KeychainStore() override;

    KeychainStore(const KeychainStore&) = delete;
    KeychainStore& operator=(const KeychainStore&) = delete;

    // The stored session; nothing when none is stored, the item is not a valid session, or the
    // store cannot be asked.
    std::optional<RiderSession> load() override;
    // A session replaces the stored one in a single write, so a failed write leaves the old one in
    // place; nothing removes it. Failures are swallowed.
    void save(const std::optional<RiderSession>& session) override;
    // save(), telling whether the store took the write (a removal of nothing counts as taken).
    bool write(const std::optional<RiderSession>& session) override;
    // found / empty (no item, or an item that is not a valid session) / unavailable (no session bus,
    // no secret service, a locked or missing collection, a time-out, any other error).
    Lookup lookup() override;

    // How often lookup() read the secret itself; a lookup that finds the item it last read unchanged
    // (the same item, the same modification time) answers from that reading.
    int secretReads() const { return m_secretReads.load(); }

    const QString& service() const { return m_service; }
    const QString& key() const { return m_key; }
    std::chrono::milliseconds timeout() const { return m_timeout; }
    const QString& helper() const { return m_helper; }
    // The helper program beside this program's private libraries (the bundle's lib/).
    static QString defaultHelper();

    // The stored form: {"accessToken":..,"refreshToken":..,"expiresAt":<seconds since 2001-01-01
    // UTC>,"email":..,"localExpiresAt":<seconds since 2001-01-01 UTC>}, "email" and
    // "localExpiresAt" left out when absent. Nothing when the expiry is not a finite number.
    static std::optional<QByteArray> encode(const RiderSession& session);
    // Needs the first three keys with their types; "email" may be missing or null;
    // "localExpiresAt" may be missing (items of earlier versions); other keys are ignored.
    static std::optional<RiderSession> decode(const QByteArray& data);

    // Which item holds the session, and when it last changed.
    struct ItemStamp {
        QString path;
        quint64 modified = 0;
        friend bool operator==(const ItemStamp&, const ItemStamp&) = default;
    };

private:
    struct Reading {
        ItemStamp stamp;
        RiderSession session;
    };
    void forgetReading();

    const QString m_service;
    const QString m_key;
    const std::chrono::milliseconds m_timeout;
    const QString m_helper;
    QMutex m_mutex; // guards m_reading: the engine and the main thread both look up
    std::optional<Reading> m_reading;
    std::atomic<int> m_secretReads{0};
};

} // namespace velotta
