// Checks, on a real X display and session bus (dbus-run-session and xvfb-run around it), what is
// read of the panel that shows the tray icon. Without arguments: that a StatusNotifier host is
// seen while its watcher's name is on the bus, and that the tray panel's colours are read from
// the tray manager, with this process's own tray icon shown: first with no tray, then with a
// stand-in XEmbed tray that announces no colours, then its colours, then other colours, then
// for a tray that comes after a panel restart and changes its colours later, then for a new
// tray manager that takes over.
//   icon PELMORA   runs the application with its icon in a stand-in tray, restarts the tray
//                  with other colours, changes them, and reads the icon's pixels each time.
// Exits non-zero and says why when a reading is wrong.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <xcb/xcb.h>

#include "platform/desktop/TrayPanel.h"
#include "platform/desktop/TrayPanelWatcher.h"

extern char** environ;

namespace {

// How long every wait lasts before it counts as a fault, as the end-to-end scripts have it:
// PELMORA_E2E_PATIENCE seconds, 300 unless set. A loaded machine slows everything many times
// over, and a wait that is answered ends at once.
std::chrono::milliseconds readPatience() {
    constexpr long defaultSeconds = 300;
    constexpr long longestSeconds = 24 * 60 * 60;
    const char* text = std::getenv("PELMORA_E2E_PATIENCE");
    if (!text || *text == '\0') return std::chrono::seconds(defaultSeconds);
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    if (*end != '\0' || seconds <= 0 || seconds > longestSeconds) {
        std::fprintf(stderr, "tray panel probe: PELMORA_E2E_PATIENCE is \"%s\", not a number of seconds\n", text);
        std::exit(2);
    }
    return std::chrono::seconds(seconds);
}

std::chrono::milliseconds patience() {
    static const std::chrono::milliseconds read = readPatience();
    return read;
}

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

int screenNumber() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    xcb_parse_display(nullptr, &host, &display, &screen);
    std::free(host);
    return screen;
}

// A tray's colour list: foreground, error, warning and success, sixteen bits a channel. A
// channel of the form 0xXYXY reads as the eight-bit 0xXY exactly.
using Colours = std::array<std::uint32_t, 12>;

Colours coloursWithForeground(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return {red, green, blue, 0xffff, 0, 0, 0xffff, 0x8080, 0, 0, 0xffff, 0};
}

QColor foregroundOf(const Colours& colours) {
    return QColor(int(colours[0] >> 8), int(colours[1] >> 8), int(colours[2] >> 8));
}

// An XEmbed tray manager as a panel runs one: an X client of its own, with a window that owns
// the tray selection, and that embeds the icons asked to dock. When it disconnects, the server
// destroys its window and hands the embedded icons back to the root window.
class StandInTray {
public:
    StandInTray() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        const int screen = screenNumber();
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int skip = screen; skip > 0 && screens.rem > 0; --skip) xcb_screen_next(&screens);
        if (screens.rem == 0) return;
        root_ = screens.data->root;
        selection_ = atom(connection_, "_NET_SYSTEM_TRAY_S" + std::to_string(screen));
        colours_ = atom(connection_, "_NET_SYSTEM_TRAY_COLORS");
        opcode_ = atom(connection_, "_NET_SYSTEM_TRAY_OPCODE");
        xembed_ = atom(connection_, "_XEMBED");
        // The panel's strip: black, placed by itself, room for one icon.
        window_ = xcb_generate_id(connection_);
        const std::uint32_t values[] = {screens.data->black_pixel, 1};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 8, 8, 40, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(connection_, window_);
        sync();
    }
    ~StandInTray() { xcb_disconnect(connection_); }
    StandInTray(const StandInTray&) = delete;
    StandInTray& operator=(const StandInTray&) = delete;

    bool connected() const { return window_ != XCB_WINDOW_NONE && !xcb_connection_has_error(connection_); }

    void announce(const Colours& colours) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, colours_, XCB_ATOM_CARDINAL, 32,
                            std::uint32_t(colours.size()), colours.data());
        sync();
    }

    // Takes the tray selection and tells the clients waiting for a tray, as the manager
    // protocol says.
    void take() {
        xcb_set_selection_owner(connection_, window_, selection_, XCB_CURRENT_TIME);
        xcb_client_message_event_t announce{};
        announce.response_type = XCB_CLIENT_MESSAGE;
        announce.format = 32;
        announce.window = root_;
        announce.type = atom(connection_, "MANAGER");
        announce.data.data32[0] = XCB_CURRENT_TIME;
        announce.data.data32[1] = selection_;
        announce.data.data32[2] = window_;
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&announce));
        sync();
    }

    // Embeds the icons that asked to dock since the last look; the last one embedded, or none.
    xcb_window_t embedAskingIcons() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            constexpr std::uint32_t requestDock = 0;
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == opcode_ &&
                message->data.data32[1] == requestDock) {
                embed(message->data.data32[2]);
            }
            std::free(event);
        }
        return icon_;
    }

    // How many of the embedded icon's pixels are `colour`; none when no icon is on screen.
    int iconPixels(const QColor& colour) {
        if (icon_ == XCB_WINDOW_NONE) return 0;
        using Geometry = std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)>;
        const Geometry geometry(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, icon_), nullptr),
                                &std::free);
        if (!geometry) return 0;
        using Image = std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)>;
        const Image image(xcb_get_image_reply(connection_,
                                              xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, icon_, 0, 0,
                                                            geometry->width, geometry->height, ~0u),
                                              nullptr),
                          &std::free);
        const int count = geometry->width * geometry->height;
        // Twenty-four and thirty-two bits deep alike, a pixel is four bytes: blue, green, red.
        if (!image || xcb_get_image_data_length(image.get()) != count * 4) return 0;
        const std::uint8_t* data = xcb_get_image_data(image.get());
        int matching = 0;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* pixel = data + 4 * i;
            matching += pixel[2] == colour.red() && pixel[1] == colour.green() && pixel[0] == colour.blue();
        }
        return matching;
    }

    // Whether `window` is still there.
    bool exists(xcb_window_t window) {
        using Geometry = std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)>;
        return Geometry(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr),
                        &std::free) != nullptr;
    }

    // No tray manager runs: the one before this one has gone.
    bool selectionFree() {
        using Owner = std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)>;
        const Owner owner(
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr),
            &std::free);
        return owner && owner->owner == XCB_WINDOW_NONE;
    }

private:
    // The server has done everything asked so far, so other clients see it.
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    void embed(xcb_window_t icon) {
        // Kept alive when this tray goes, as a panel does with its icons.
        xcb_change_save_set(connection_, XCB_SET_MODE_INSERT, icon);
        xcb_reparent_window(connection_, icon, window_, 4, 4);
        xcb_client_message_event_t notify{};
        notify.response_type = XCB_CLIENT_MESSAGE;
        notify.format = 32;
        notify.window = icon;
        notify.type = xembed_;
        constexpr std::uint32_t embeddedNotify = 0;
        notify.data.data32[0] = XCB_CURRENT_TIME;
        notify.data.data32[1] = embeddedNotify;
        notify.data.data32[3] = window_;
        xcb_send_event(connection_, 0, icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        sync();
        icon_ = icon;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_window_t icon_ = XCB_WINDOW_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_atom_t colours_ = XCB_ATOM_NONE;
    xcb_atom_t opcode_ = XCB_ATOM_NONE;
    xcb_atom_t xembed_ = XCB_ATOM_NONE;
};

// Turns the event loop until `done` holds, for the patience at most.
template <typename Done>
bool waitUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < patience().count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

// Asks `done` again and again, without an event loop, for the patience at most.
template <typename Done>
bool pollUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + patience();
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool readsForeground(const Colours& colours) {
    const auto foreground = pelmora::platform::TrayPanel::current().foreground;
    return foreground && foreground->rgb() == foregroundOf(colours).rgb();
}

int readPanel(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);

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

    // A panel's tray becomes the tray manager of the screen.
    auto first = std::make_unique<StandInTray>();
    expect(first->connected(), "the stand-in tray has no X connection");
    first->take();
    expect(!pelmora::platform::TrayPanel::current().foreground, "colours read from a tray that gives none");

    // A light foreground on a dark panel, then error, warning and success colours.
    const Colours light = coloursWithForeground(0xd8d8, 0xdede, 0xe9e9);
    first->announce(light);
    expect(readsForeground(light), "the tray's foreground misread");

    // This process's icon in that tray, as the application shows its own: Qt's tray code then
    // follows the tray manager on the same X connection as the application.
    QPixmap picture(22, 22);
    picture.fill(Qt::gray);
    QSystemTrayIcon icon{QIcon(picture)};
    expect(QSystemTrayIcon::isSystemTrayAvailable(), "the stand-in tray went unseen by Qt");
    pelmora::platform::TrayPanelWatcher watcher;
    icon.show();
    int told = 0;
    QObject::connect(&watcher, &pelmora::platform::TrayPanelWatcher::changed, [&told] { ++told; });

    // The tray changes its colours: the watcher tells, and the new foreground is read.
    const Colours dark = coloursWithForeground(0x2020, 0x2020, 0x2020);
    first->announce(dark);
    expect(waitUntil([&told] { return told > 0; }), "a change of the tray's colours went untold");
    expect(readsForeground(dark), "the tray's new foreground misread");

    // The panel restarts: its tray goes, and once that is told a new one takes over with
    // colours of its own.
    told = 0;
    first.reset();
    expect(waitUntil([&told] { return told > 0; }), "the tray's end went untold");
    StandInTray restarted;
    const Colours green = coloursWithForeground(0x2020, 0x8080, 0x2020);
    restarted.announce(green);
    told = 0;
    restarted.take();
    expect(waitUntil([&told] { return told > 0; }), "the restarted tray went untold");
    expect(readsForeground(green), "the restarted tray's foreground misread");

    // Its colours change later, once Qt's tray code has followed the new tray on this process's
    // connection: that is told too.
    told = 0;
    const Colours red = coloursWithForeground(0xc0c0, 0x3030, 0x3030);
    restarted.announce(red);
    expect(waitUntil([&told] { return told > 0; }), "a change of the restarted tray's colours went untold");
    expect(readsForeground(red), "the restarted tray's new foreground misread");

    // Another tray manager takes over while that one still runs, with no colours of its own.
    StandInTray next;
    told = 0;
    next.take();
    expect(waitUntil([&told] { return told > 0; }), "a new tray manager went untold");
    expect(!pelmora::platform::TrayPanel::current().foreground, "the old tray's colours kept for the new one");
    return failures == 0 ? 0 : 1;
}

// Polls until the tray shows an icon drawn in `colours`'s foreground: enough of its pixels
// in that colour, and none in `old`'s.
bool showsIconIn(StandInTray& tray, const Colours& colours, const std::optional<Colours>& old) {
    // The drawing covers a good share of the 22-pixel icon: far more than this.
    constexpr int enoughPixels = 40;
    return pollUntil([&] {
        tray.embedAskingIcons();
        if (tray.iconPixels(foregroundOf(colours)) < enoughPixels) return false;
        return !old || tray.iconPixels(foregroundOf(*old)) == 0;
    });
}

int followIcon(const char* pelmora) {
    auto first = std::make_unique<StandInTray>();
    if (!first->connected()) {
        std::fprintf(stderr, "tray panel probe: the stand-in tray has no X connection\n");
        return 2;
    }
    const Colours light = coloursWithForeground(0xd8d8, 0xdede, 0xe9e9);
    first->announce(light);
    first->take();

    pid_t pid = 0;
    char* const arguments[] = {const_cast<char*>(pelmora), nullptr};
    if (posix_spawn(&pid, pelmora, nullptr, nullptr, arguments, environ) != 0) {
        std::fprintf(stderr, "tray panel probe: could not start %s\n", pelmora);
        return 2;
    }

    expect(showsIconIn(*first, light, std::nullopt), "the icon is not drawn in the tray's foreground");

    // The panel restarts: its tray goes, and once the application has taken its icon out of it
    // a new one takes over with colours of its own.
    const xcb_window_t oldIcon = first->embedAskingIcons();
    StandInTray restarted;
    first.reset();
    expect(pollUntil([&] { return restarted.selectionFree() && !restarted.exists(oldIcon); }),
           "the icon stayed in a tray that went");
    const Colours green = coloursWithForeground(0x2020, 0x8080, 0x2020);
    restarted.announce(green);
    restarted.take();
    expect(showsIconIn(restarted, green, std::nullopt), "the icon is not drawn in the restarted tray's foreground");

    // Its colours change later: the icon follows.
    const Colours red = coloursWithForeground(0xc0c0, 0x3030, 0x3030);
    restarted.announce(red);
    expect(showsIconIn(restarted, red, green), "the icon kept the restarted tray's old foreground");

    kill(pid, SIGTERM);
    int status = 0;
    const bool ended = pollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "icon") == 0) return followIcon(argv[2]);
    return readPanel(argc, argv);
}
