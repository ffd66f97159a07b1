// The X11 tray host's colours: the _NET_SYSTEM_TRAY_COLORS property of the window that owns the
// screen's _NET_SYSTEM_TRAY_S<n> selection, read when the tray item is shown and again whenever the
// host changes it or a new host takes the selection. Each read is one property request.
#include "ui/traypanel.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <cstdlib>
#include <xcb/xcb.h>

Q_LOGGING_CATEGORY(lcTrayPanel, "velotta.ui.traypanel", QtWarningMsg)

namespace velotta {

namespace {

// The screen number of the display name ":0.1"; the first screen when it names none.
int screenOf(const QByteArray& display) {
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0) {
        return 0;
    }
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok && screen >= 0 ? screen : 0;
}

// Follows at most one host window at a time, m_manager. Three X events drive it: a changed colours
// property leads to read(), a MANAGER message to attach(), and the host's destruction clears the
// colour.
class X11TrayPanel : public TrayPanel, public QAbstractNativeEventFilter {
public:
    X11TrayPanel(xcb_connection_t* connection, QObject* parent)
        : TrayPanel(parent)
        , m_connection(connection) {
        const int wanted = screenOf(qgetenv("DISPLAY"));
        int index = 0;
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem; xcb_screen_next(&it)) {
            // The first root is taken as a fallback while m_root is still unset, and a later match
            // replaces it. With wanted 1, screen 0 fills m_root and screen 1 then overwrites it.
            // The increment stands on the left of the || so that it runs for each screen.
            if (index++ == wanted || m_root == XCB_WINDOW_NONE) {
                m_root = it.data->root;
            }
        }
        m_selection = atom(QByteArrayLiteral("_NET_SYSTEM_TRAY_S") + QByteArray::number(wanted));
        m_colours = atom("_NET_SYSTEM_TRAY_COLORS");
        m_managerMessage = atom("MANAGER");
        // A tray host that starts later announces itself to the root window's structure listeners.
        addEvents(m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        qGuiApp->installNativeEventFilter(this);
        attach();
    }
    ~X11TrayPanel() override {
        // qGuiApp is null once the application object is gone, and then there is nothing to
        // unregister from.
        if (qGuiApp) {
            qGuiApp->removeNativeEventFilter(this);
        }
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        // Only for this event type does message point to an xcb event, so the test must come
        // before the casts below.
        if (eventType != "xcb_generic_event_t" || m_selection == XCB_ATOM_NONE) {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client through SendEvent, as MANAGER
        // announcements are. Without the mask those would match no case.
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
            // Deleting the property sends this event too; read() then finds no value and passes on
            // an empty list.
            if (notify->window == m_manager && notify->atom == m_colours) {
                read();
            }
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* client = static_cast<const xcb_client_message_event_t*>(message);
            // data32 is only meaningful for format 32. Its second value names the selection that
            // was taken, so hosts of other screens and managers of other selections are ignored.
            if (client->window == m_root && client->type == m_managerMessage && client->format == 32 &&
                client->data.data32[1] == m_selection) {
                attach();
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
            // Forgets the window as well as its colour, because the server may give the same id to
            // another window later. The next MANAGER message attaches to a successor.
            if (destroyed->window == m_manager) {
                m_manager = XCB_WINDOW_NONE;
                setForeground(std::nullopt);
            }
            break;
        }
        default:
            break;
        }
        return false; // Qt's own tray code watches the same host
    }

private:
    // Waits for the server's answer. The 0 asks it to create the atom when it doesn't exist yet,
    // so the atoms are already right for a host that starts later. A failed request gives
    // XCB_ATOM_NONE, which the callers test for.
    xcb_atom_t atom(const QByteArray& name) {
        const auto cookie = xcb_intern_atom(m_connection, 0, quint16(name.size()), name.constData());
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    // Adds events to those this client already hears from a window: the mask replaces, and Qt listens
    // to the same windows for its own reasons.
    void addEvents(xcb_window_t window, uint32_t events) {
        if (window == XCB_WINDOW_NONE) {
            return;
        }
        const auto cookie = xcb_get_window_attributes(m_connection, window);
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(m_connection, cookie, nullptr);
        if (!attributes) {
            return; // gone already
        }
        // your_event_mask holds this client's own selection, not that of other clients, so adding
        // to it keeps what Qt asked for on the shared connection.
        const uint32_t mask = attributes->your_event_mask | events;
        std::free(attributes);
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
        // The change has no reply to wait for, so without a flush it could sit in xcb's output
        // buffer and events would be missed.
        xcb_flush(m_connection);
    }

    // Finds the current owner of the selection, starts listening to it and only then reads its
    // colours. In that order, a change made just after the read still arrives as a property event;
    // reading first would leave a gap. With no owner, addEvents() does nothing and read() clears
    // the colour.
    void attach() {
        if (m_selection == XCB_ATOM_NONE) {
            return;
        }
        const auto cookie = xcb_get_selection_owner(m_connection, m_selection);
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(m_connection, cookie, nullptr);
        m_manager = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(owner);
        addEvents(m_manager, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        read();
    }

    void read() {
        if (m_manager == XCB_WINDOW_NONE || m_colours == XCB_ATOM_NONE) {
            setForeground(std::nullopt);
            return;
        }
        // The request counts its length in 32-bit units, so this allows up to 48 bytes.
        constexpr uint32_t values = 12;
        const auto cookie =
            xcb_get_property(m_connection, 0, m_manager, m_colours, XCB_ATOM_CARDINAL, 0, values);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        QList<quint32> colours;
        // A missing property comes back with format 0, and one of another type with an empty
        // value. Both leave the list empty.
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            // The length is in bytes: a full reply of 48 gives 12 values.
            const int count = xcb_get_property_value_length(reply) / 4;
            for (int i = 0; i < count; ++i) {
                colours.append(data[i]);
            }
        }
        // data points into the reply, so the values had to be copied out before this.
        std::free(reply);
        const auto foreground = foregroundFrom(colours);
        qCDebug(lcTrayPanel) << "tray host" << m_manager << "asks for"
                             << (foreground ? foreground->name() : QStringLiteral("nothing"));
        setForeground(foreground);
    }

    // Borrowed from Qt's X11 application interface; it is never closed here.
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    // XCB_WINDOW_NONE while no host is known.
    xcb_window_t m_manager = XCB_WINDOW_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_colours = XCB_ATOM_NONE;
    xcb_atom_t m_managerMessage = XCB_ATOM_NONE;
};

} // namespace

// On a platform other than X11 the native interface is null, and the caller gets a plain TrayPanel
// that follows no host window. The result is never null, so callers need no check for the
// platform.
std::unique_ptr<TrayPanel> TrayPanel::create(QObject* parent) {
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t* connection = x11->connection()) {
            return std::make_unique<X11TrayPanel>(connection, parent);
        }
    }
    return std::unique_ptr<TrayPanel>(new TrayPanel(parent));
}

} // namespace velotta
