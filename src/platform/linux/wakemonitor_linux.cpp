#include "platform/wakemonitor.h"

#include <QAtomicInteger>
#include <QDBusConnection>

namespace velotta {

namespace {

QString systemBusAddress() {
    // The address libdbus would use, read on every construction (libdbus itself reads it once per
    // process).
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket") : address;
}

} // namespace

// The system-bus connection and the receiver of logind's signal. Each monitor has its own
// connection so that it never depends on what else in the process uses the bus.
class WakeMonitor::Source : public QObject {
    Q_OBJECT
public:
    explicit Source(WakeMonitor* monitor)
        : m_monitor(monitor)
        , m_name(QStringLiteral("velotta-wake-%1").arg(s_counter.fetchAndAddRelaxed(1)))
        , m_bus(QDBusConnection::connectToBus(systemBusAddress(), m_name)) {
        // QtDBus takes a slot only by name here.
        m_active =
            m_bus.isConnected() &&
            m_bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                          this, SLOT(prepareForSleep(bool)));
    }

    ~Source() override {
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_name);
    }

    bool isActive() const { return m_active; }

private slots:
    void prepareForSleep(bool start) {
        if (!start)
            emit m_monitor->woke();
    }

private:
    static inline QAtomicInteger<int> s_counter{0};
    WakeMonitor* m_monitor;
    QString m_name;
    QDBusConnection m_bus;
    bool m_active = false;
};

WakeMonitor::WakeMonitor(QObject* parent)
    : QObject(parent)
    , m_source(std::make_unique<Source>(this)) {}

WakeMonitor::~WakeMonitor() = default;

bool WakeMonitor::isActive() const {
    return m_source->isActive();
}

} // namespace velotta

#include "wakemonitor_linux.moc"
