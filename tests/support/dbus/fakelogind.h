#pragma once

#include <QDBusMessage>
#include <QString>

namespace velotta::test {

// The signal logind sends around a suspend: true before going to sleep, false on waking up.
inline QDBusMessage logindPrepareForSleep(bool start) {
    auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                             QStringLiteral("org.freedesktop.login1.Manager"),
                                             QStringLiteral("PrepareForSleep"));
    signal << start;
    return signal;
}

} // namespace velotta::test
