/*
 * Checks DisplayOpeningGuard::answer, which turns what Qt logged while failing to open a display
 * into one line that starts with "pelmora: ". Its inputs are the logged messages, Qt's closing
 * fatal text, and whether a display variable was set. The helpers below build (type, category,
 * text) messages like those Qt's xcb, Wayland and plugin loaders log, so each case can list them
 * in the order Qt would. One table-driven test pins which words win in each situation. A second
 * test checks that control characters in those words come out shell-quoted.
 */
#include "app/DisplayOpeningGuard.h"

#include <string>
#include <vector>

#include <QString>

#include <gtest/gtest.h>

namespace pelmora {
namespace {

using Message = DisplayOpeningGuard::Message;

// What Qt 6.4 says when no platform plugin starts, after the plugins' own messages.
const QString noPluginFatal = QStringLiteral(
    "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
    "application may fix this problem.\n\nAvailable platform plugins are: minimal, offscreen, xcb.\n");
// noPluginFatal as it must appear on the one line: the blank line after "problem." becomes one
// space and the trailing newline is gone.
const std::string noPluginWords =
    "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
    "application may fix this problem. Available platform plugins are: minimal, offscreen, xcb.";

// An empty display gives a text ending in a space; in the Wayland-then-X case the expected line
// ends at "display", so that space does not survive into the answer.
Message xcbCouldNotConnect(const char* display) {
    return {QtWarningMsg, "qt.qpa.xcb", QStringLiteral("could not connect to display ") + QString::fromUtf8(display)};
}
// A warning, unlike foundButNotLoaded's info message: in the cases, these warnings reach the
// answer, while the found-but-not-loaded messages never do.
Message pluginNotFound(const char* name) {
    return {QtWarningMsg, "qt.qpa.plugin",
            QStringLiteral("Could not find the Qt platform plugin \"%1\" in \"\"").arg(QString::fromUtf8(name))};
}
Message foundButNotLoaded(const char* name) {
    return {QtInfoMsg, "qt.qpa.plugin",
            QStringLiteral("Could not load the Qt platform plugin \"%1\" in \"\" even though it was found.")
                .arg(QString::fromUtf8(name))};
}
// Logged in the "default" category, yet it is the answer in the Wayland case, so that category
// alone does not drop a message.
const Message waylandCouldNotConnect{QtWarningMsg, "default",
                                     QStringLiteral("Failed to create wl_display (No such file or directory)")};
// Noise: it is said in three cases and never appears in an expected line.
const Message runtimeFolderNotSet{QtWarningMsg, "default",
                                  QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/r'")};

// Each case gives the messages said, the fatal text, the display-variable flag, and the exact line
// expected.
TEST(DisplayOpeningGuardTest, EachFailureIsToldAsWhatFailedOnOneLine) {
    struct Case {
        const char* what;
        std::vector<Message> said;
        QString fatal;
        bool displayVariableSet;
        std::string line;
    };
    // The cases pin these rules. Only an empty X connection without a display variable gives the
    // "neither DISPLAY nor WAYLAND_DISPLAY" text. A named display is reported even when no
    // variable is set. An unknown plugin gives its message plus the fatal words, joined by "; ". A
    // fatal text of a plugin's own is reported as is. Nothing said at all gives a generic line.
    const Case cases[] = {
        {"no display variable, X tried",
         {runtimeFolderNotSet, xcbCouldNotConnect(""), foundButNotLoaded("xcb")},
         noPluginFatal,
         false,
         "pelmora: no display could be opened: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"a display without a server",
         {xcbCouldNotConnect(":987"), foundButNotLoaded("xcb")},
         noPluginFatal,
         true,
         "pelmora: no display could be opened: could not connect to display :987"},
        {"a display named on the command line only",
         {xcbCouldNotConnect(":5"), foundButNotLoaded("xcb")},
         noPluginFatal,
         false,
         "pelmora: no display could be opened: could not connect to display :5"},
        {"a Wayland display that does not answer",
         {waylandCouldNotConnect, foundButNotLoaded("wayland")},
         noPluginFatal,
         true,
         "pelmora: no display could be opened: Failed to create wl_display (No such file or directory)"},
        {"Wayland without its plugin, then X without a display",
         {pluginNotFound("wayland"), xcbCouldNotConnect(""), foundButNotLoaded("xcb")},
         noPluginFatal,
         true,
         "pelmora: no display could be opened: Could not find the Qt platform plugin \"wayland\" in \"\"; could "
         "not connect to display"},
        {"an unknown plugin without a display variable",
         {pluginNotFound("bogus")},
         noPluginFatal,
         false,
         "pelmora: Could not find the Qt platform plugin \"bogus\" in \"\"; " + noPluginWords},
        {"an unknown plugin with a display set",
         {runtimeFolderNotSet, pluginNotFound("bogus")},
         noPluginFatal,
         true,
         "pelmora: Could not find the Qt platform plugin \"bogus\" in \"\"; " + noPluginWords},
        {"a plugin's own fatal message", {runtimeFolderNotSet}, QStringLiteral("Could not find DRM device!"), false,
         "pelmora: Could not find DRM device!"},
        {"nothing said at all", {}, QString(), true, "pelmora: the application could not start"},
    };
    for (const auto& c : cases) {
        // The case's description labels any failure, since the table shares one loop.
        EXPECT_EQ(DisplayOpeningGuard::answer(c.said, c.fatal, c.displayVariableSet), c.line) << c.what;
    }
}

// Names from the environment or the command line reach Qt's words as they were given.
TEST(DisplayOpeningGuardTest, ControlCharactersInQtsWordsAreQuoted) {
    // The escape character makes the whole text after "no display could be opened: "
    // single-quoted, with the character itself written as $'\033'.
    const std::vector<Message> display{xcbCouldNotConnect("x\033[2Jy")};
    EXPECT_EQ(DisplayOpeningGuard::answer(display, noPluginFatal, true),
              "pelmora: no display could be opened: 'could not connect to display x'$'\\033''[2Jy'");
    const std::vector<Message> plugin{pluginNotFound("a\tb")};
    // Here the quoting covers the plugin message and the non-standard fatal "failed" together; the
    // "pelmora: " prefix stays outside the quotes.
    EXPECT_EQ(DisplayOpeningGuard::answer(plugin, QStringLiteral("failed"), false),
              "pelmora: 'Could not find the Qt platform plugin \"a'$'\\t''b\" in \"\"; failed'");
}

}  // namespace
}  // namespace pelmora
