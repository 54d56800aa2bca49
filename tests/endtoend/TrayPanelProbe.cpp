// Checks, on a real X display and session bus (dbus-run-session and xvfb-run around it), that a
// StatusNotifier host is seen while its watcher's name is on the bus, and that the tray
// panel's colours are read from the tray manager: first with no tray, then with this process standing in for an XEmbed
// tray that announces no colours, then its colours, then other colours, then for a new tray
// manager that takes over. Exits non-zero and says why when a reading is wrong.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QColor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include "platform/desktop/TrayPanel.h"
#include "platform/desktop/TrayPanelWatcher.h"

namespace {

int failures = 0;

void expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "tray panel probe: %s\n", what);
    ++failures;
}

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

xcb_window_t x11Root(xcb_connection_t* connection, int screen) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screen > 0 && screens.rem > 0; --screen) xcb_screen_next(&screens);
    return screens.data->root;
}

// Turns the event loop for up to two seconds until `done` holds.
template <typename Done>
bool waitUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fprintf(stderr, "tray panel probe: not on X11\n");
        return 2;
    }
    xcb_connection_t* connection = x11->connection();
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    xcb_parse_display(nullptr, &host, &display, &screen);
    std::free(host);

    // A StatusNotifier host: its watcher's name on the session bus.
    QDBusConnection bus = QDBusConnection::sessionBus();
    expect(bus.isConnected(), "no session bus");
    const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
    expect(!pelmora::platform::TrayPanel::current().hasStatusNotifierHost, "a host seen where none runs");
    expect(bus.registerService(watcherName), "the watcher's name could not be had");
    expect(pelmora::platform::TrayPanel::current().hasStatusNotifierHost, "the StatusNotifier host went unseen");
    bus.unregisterService(watcherName);
    expect(!pelmora::platform::TrayPanel::current().hasStatusNotifierHost, "a host seen after it left");

    expect(!pelmora::platform::TrayPanel::current().foreground, "colours read where no tray runs");

    // This process becomes the tray manager of its screen, as a panel's tray would.
    QWindow tray;
    tray.create();
    const auto window = static_cast<xcb_window_t>(tray.winId());
    const xcb_atom_t selection = atom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screen));
    xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
    xcb_flush(connection);
    expect(!pelmora::platform::TrayPanel::current().foreground, "colours read from a tray that gives none");

    // A light foreground on a dark panel, then error, warning and success colours.
    const std::uint32_t colours[] = {0xd8d8, 0xdede, 0xe9e9, 0xffff, 0, 0, 0xffff, 0x8080, 0, 0, 0xffff, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_SYSTEM_TRAY_COLORS"),
                        XCB_ATOM_CARDINAL, 32, 12, colours);
    xcb_flush(connection);
    const auto foreground = pelmora::platform::TrayPanel::current().foreground;
    expect(foreground.has_value(), "no colours read from a tray that gives them");
    if (foreground) expect(foreground->rgb() == QColor(0xd8, 0xde, 0xe9).rgb(), "the tray's foreground misread");

    // The tray changes its colours: the watcher tells, and the new foreground is read.
    pelmora::platform::TrayPanelWatcher watcher;
    int told = 0;
    QObject::connect(&watcher, &pelmora::platform::TrayPanelWatcher::changed, [&told] { ++told; });
    const std::uint32_t dark[] = {0x2020, 0x2020, 0x2020};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_SYSTEM_TRAY_COLORS"),
                        XCB_ATOM_CARDINAL, 32, 3, dark);
    xcb_flush(connection);
    expect(waitUntil([&told] { return told > 0; }), "a change of the tray's colours went untold");
    const auto changed = pelmora::platform::TrayPanel::current().foreground;
    expect(changed && changed->rgb() == QColor(0x20, 0x20, 0x20).rgb(), "the tray's new foreground misread");

    // Another tray manager takes over and announces itself as the manager protocol says.
    QWindow next;
    next.create();
    const auto nextWindow = static_cast<xcb_window_t>(next.winId());
    xcb_set_selection_owner(connection, nextWindow, selection, XCB_CURRENT_TIME);
    xcb_client_message_event_t announce{};
    announce.response_type = XCB_CLIENT_MESSAGE;
    announce.format = 32;
    announce.window = x11Root(connection, screen);
    announce.type = atom(connection, "MANAGER");
    announce.data.data32[0] = XCB_CURRENT_TIME;
    announce.data.data32[1] = selection;
    announce.data.data32[2] = nextWindow;
    xcb_send_event(connection, 0, announce.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&announce));
    xcb_flush(connection);
    told = 0;
    expect(waitUntil([&told] { return told > 0; }), "a new tray manager went untold");
    expect(!pelmora::platform::TrayPanel::current().foreground, "the old tray's colours kept for the new one");
    return failures == 0 ? 0 : 1;
}
