#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora::platform {

class Defaults;

// The screenshot tool's preferences, as this system reads them, and the session folders
// its save location falls back on.
//
// No Linux screenshot tool publishes its preferences, so the domain "screencapture" is a
// read-only defaults file of its own, <config home>/pelmora/domains/screencapture.json,
// with the string keys "location" (a folder, "~" allowed) and "target". The desktop and
// pictures folders are the XDG user directories of <config home>/user-dirs.dirs.
//
// A plain value: `current()` describes the running session; tests build their own. Every
// member may be called from any thread and reads the files as they are now.
struct ScreenCaptureDomain {
    static constexpr std::string_view name = "screencapture";
    static constexpr std::string_view locationKey = "location";
    static constexpr std::string_view targetKey = "target";

    std::filesystem::path home;        // the user's home folder, absolute
    std::filesystem::path configHome;  // $XDG_CONFIG_HOME, or <home>/.config

    static ScreenCaptureDomain current();

    std::filesystem::path file() const;
    // The domain as its file is now; never written.
    std::unique_ptr<Defaults> open() const;
    std::optional<std::string> location() const;
    std::optional<std::string> target() const;

    // XDG_DESKTOP_DIR, else <home>/Desktop.
    std::filesystem::path desktopFolder() const;
    // XDG_PICTURES_DIR; none when user-dirs.dirs does not name it (no guess of ~/Pictures).
    std::optional<std::filesystem::path> picturesFolder() const;
    // The folder that user-dirs.dirs names for a key such as "DESKTOP" or "PICTURES".
    std::optional<std::filesystem::path> userDirectory(std::string_view key) const;

    // Where screenshots are saved, and so where they are watched for and where quick saves
    // go unless the user chose a folder: "location" when it names a folder, else the
    // Screenshots folder of the pictures folder (XDG_PICTURES_DIR, else <home>/Pictures)
    // when it is a folder, else the desktop folder when it is a folder, else the pictures
    // folder, which alone may not exist yet. No link is resolved.
    std::filesystem::path screenshotFolder() const;
    // The same, with a missing pictures folder made (with its parents) now that it is
    // needed; a folder that cannot be made stays missing, for its user to report.
    std::filesystem::path makingScreenshotFolder() const;

    // A leading "~" or "~/" replaced by the home folder; other text unchanged.
    std::filesystem::path expandingTilde(std::string_view path) const;
    // The home folder at the start of the path shown as "~".
    std::string abbreviatingTilde(const std::filesystem::path& path) const;
};

}  // namespace pelmora::platform
