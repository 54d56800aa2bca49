/*
 * Resolves where the screenshot tool saves and what its preferences say: "location" and "target"
 * come from a read-only defaults file under the config home, and the XDG desktop and pictures
 * folders come from parsing user-dirs.dirs line by line. screenshotFolder tries the chosen
 * location, then pictures/Screenshots, then the desktop, then the pictures folder, taking each
 * only if it already is a folder. Every call rereads the files, so edits apply at once.
 */
#include "platform/desktop/ScreenCaptureDomain.h"

#include <sstream>

#include <QDir>
#include <QFile>

#include "platform/store/Defaults.h"
#include "platform/store/RegularFile.h"

namespace pelmora::platform {
namespace {

// user-dirs.dirs is a few lines; anything far larger is not one.
constexpr std::size_t userDirsLimit = 64 * 1024;

// Any outcome other than a full read (missing, too large, not a regular file) gives empty text, so
// every key then reads as unnamed.
std::string readSmallFile(const std::filesystem::path& file) {
    std::string text;
    if (readRegularFile(file, userDirsLimit, text) != FileReadOutcome::read) return {};
    return text;
}

// The error_code overload turns a path that cannot be examined into "not a folder" instead of an
// exception.
bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// On a mismatch `text` is left untouched; only a match advances it.
bool consume(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// One line of the form  XDG_<KEY>_DIR="$HOME/<path>"  or  XDG_<KEY>_DIR="/<path>",
// read the way the desktop's own reader does: a backslash keeps the next character.
std::optional<std::filesystem::path> parseLine(std::string_view line, std::string_view key,
                                               const std::filesystem::path& home) {
    line = skipBlanks(line);
    if (!consume(line, "XDG_") || !consume(line, key) || !consume(line, "_DIR")) return std::nullopt;
    line = skipBlanks(line);
    if (!consume(line, "=")) return std::nullopt;
    line = skipBlanks(line);
    if (!consume(line, "\"")) return std::nullopt;

    // For XDG_PICTURES_DIR="$HOME/Pictures" the rest is /Pictures" and the result is
    // home/Pictures; "$HOMEX..." is rejected because neither a slash nor a quote follows.
    const bool relative = consume(line, "$HOME");
    if (relative) {
        if (!line.starts_with('/') && !line.starts_with('"')) return std::nullopt;
    } else if (!line.starts_with('/')) {
        return std::nullopt;
    }
    std::string value;
    // Copying stops at the first unescaped quote or at the line's end; a backslash that ends the
    // line is kept as itself.
    for (std::size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value.push_back(line[i]);
    }
    if (!relative) return std::filesystem::path(value);
    while (value.starts_with('/')) value.erase(0, 1);
    return value.empty() ? home : home / value;
}

}  // namespace

ScreenCaptureDomain ScreenCaptureDomain::current() {
    return {std::filesystem::path(QFile::encodeName(QDir::homePath()).toStdString()),
            Defaults::folder().parent_path()};
}

std::filesystem::path ScreenCaptureDomain::file() const {
    return configHome / "pelmora" / "domains" / (std::string(name) + ".json");
}

std::unique_ptr<Defaults> ScreenCaptureDomain::open() const { return Defaults::makeReadOnly(file()); }

std::optional<std::string> ScreenCaptureDomain::location() const { return open()->string(locationKey); }

std::optional<std::string> ScreenCaptureDomain::target() const { return open()->string(targetKey); }

std::filesystem::path ScreenCaptureDomain::desktopFolder() const {
    return userDirectory("DESKTOP").value_or(home / "Desktop");
}

std::optional<std::filesystem::path> ScreenCaptureDomain::picturesFolder() const {
    return userDirectory("PICTURES");
}

std::optional<std::filesystem::path> ScreenCaptureDomain::userDirectory(std::string_view key) const {
    std::istringstream lines(readSmallFile(configHome / "user-dirs.dirs"));
    std::optional<std::filesystem::path> found;
    // A later line overrides an earlier one, as when the file is sourced by a shell.
    for (std::string line; std::getline(lines, line);) {
        if (auto folder = parseLine(line, key, home)) found = std::move(folder);
    }
    return found;
}

std::filesystem::path ScreenCaptureDomain::screenshotFolder() const {
    // An empty location counts as unset, and one that is not an existing folder falls through to
    // the defaults.
    if (const auto chosen = location(); chosen && !chosen->empty()) {
        auto folder = expandingTilde(*chosen);
        if (isFolder(folder)) return folder;
    }
    const std::filesystem::path pictures = picturesFolder().value_or(home / "Pictures");
    if (isFolder(pictures / "Screenshots")) return pictures / "Screenshots";
    if (auto desktop = desktopFolder(); isFolder(desktop)) return desktop;
    return pictures;
}

std::filesystem::path ScreenCaptureDomain::makingScreenshotFolder() const {
    auto folder = screenshotFolder();
    std::error_code error;
    // Only the pictures folder can be missing here, and it is ours to make: the other
    // places are taken only when they are folders already.
    if (!std::filesystem::exists(folder, error)) std::filesystem::create_directories(folder, error);
    return folder;
}

std::filesystem::path ScreenCaptureDomain::expandingTilde(std::string_view path) const {
    // Only "~" and "~/..." expand; "~user" stays literal.
    if (path == "~") return home;
    if (path.starts_with("~/")) return home / std::string(path.substr(2));
    return std::filesystem::path(std::string(path));
}

std::string ScreenCaptureDomain::abbreviatingTilde(const std::filesystem::path& path) const {
    std::string text = path.string();
    std::string prefix = home.string();
    while (prefix.size() > 1 && prefix.ends_with('/')) prefix.pop_back();
    if (prefix.empty() || prefix == "/") return text;
    if (text == prefix) return "~";
    if (text.starts_with(prefix + "/")) return "~" + text.substr(prefix.size());
    return text;
}

}  // namespace pelmora::platform
