/*
 * Manages the XDG autostart desktop entry that starts the application at login. registerItem
 * writes a minimal entry with the escaped display name and executable in place of any earlier
 * file; unregisterItem deletes it; isEnabled reads it back and parses just enough of the [Desktop
 * Entry] group to decide. standard builds one AutostartLoginItem on its first call, from the
 * autostart folder, the application id and the running executable's path, and returns that same
 * object afterwards.
 */
#include "platform/desktop/LoginItem.h"

#include <cstdlib>
#include <sstream>
#include <string_view>
#include <system_error>

#include <QCoreApplication>

#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/FileError.h"
#include "platform/desktop/Folders.h"
#include "platform/desktop/UserFiles.h"
#include "platform/store/RegularFile.h"

namespace pelmora::platform {
namespace {

// The id also names the entry's file, "pelmora.desktop".
constexpr std::string_view applicationId = "pelmora";
// A desktop entry is a few lines; a pipe or anything far larger in its place is none.
constexpr std::size_t entryLimit = 64 * 1024;

// Trims spaces, tabs and carriage returns; text that is only blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Desktop entry string values: no line breaks, backslashes escaped.
std::string entryValue(std::string_view text) {
    std::string value;
    for (char c : text) {
        // Line breaks become spaces because a value cannot span lines; a kept break would start a
        // new key.
        if (c == '\\') value += "\\\\";
        else if (c == '\n' || c == '\r') value += ' ';
        else value += c;
    }
    return value;
}

}  // namespace

std::string desktopExecArgument(const std::string& argument) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    // "/opt/my app/pelmora" holds a space and is written in double quotes, while
    // "/usr/bin/pelmora" stays bare; an empty argument becomes "" so that it still counts as an
    // argument.
    const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
    std::string escaped;
    for (char c : argument) {
        // % is doubled whether the argument is quoted or not, because Exec reads % as the start of
        // a field code.
        if (c == '%') escaped += "%%";
        else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) (escaped += '\\') += c;
        else escaped += c;
    }
    return quote ? '"' + escaped + '"' : escaped;
}

std::filesystem::path autostartFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the base-directory rules require.
    if (configHome && std::filesystem::path(configHome).is_absolute()) {
        return std::filesystem::path(configHome) / "autostart";
    }
    return homeFolder() / ".config" / "autostart";
}

AutostartLoginItem::AutostartLoginItem(std::filesystem::path folder, std::string id, std::string displayName,
                                       std::filesystem::path executable)
    : folder_(std::move(folder)), id_(std::move(id)), displayName_(std::move(displayName)),
      executable_(std::move(executable)) {}

void AutostartLoginItem::registerItem() {
    std::error_code error;
    // An existing folder is no error here.
    std::filesystem::create_directories(folder_, error);
    // The error names the folder, not the entry.
    if (error) throw FileError(FileError::kindOf(error.value()), folder_, error.value());

    const std::string entry = "[Desktop Entry]\nType=Application\nName=" + entryValue(displayName_) +
                              "\nExec=" + entryValue(desktopExecArgument(executable_.string())) +
                              "\nX-GNOME-Autostart-enabled=true\n";
    replaceFile(file(), {reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size()});
}

void AutostartLoginItem::unregisterItem() {
    std::error_code error;
    // With an error_code, removing a file that is not there returns false without setting an
    // error, so unregistering an absent entry succeeds quietly.
    std::filesystem::remove(file(), error);
    if (error) throw FileError(FileError::kindOf(error.value()), file(), error.value());
}

bool AutostartLoginItem::isEnabled() const {
    std::string text;
    // Any read outcome other than a full read counts as disabled.
    if (readRegularFile(file(), entryLimit, text) != FileReadOutcome::read) return false;
    std::istringstream in(text);
    bool inMainGroup = false;
    bool sawMainGroup = false;
    bool hasExec = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#') continue;
        if (text.front() == '[') {
            // sawMainGroup stays true after a later group begins; only keys inside [Desktop Entry]
            // are read.
            inMainGroup = text == "[Desktop Entry]";
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup) continue;
        const auto equals = text.find('=');
        // One line without "=" in the main group rejects the whole file, even if an Exec came
        // before it.
        if (equals == std::string_view::npos) return false;  // not a desktop entry
        const std::string_view key = trimmed(text.substr(0, equals));
        const std::string_view value = trimmed(text.substr(equals + 1));
        // Hidden=true or X-GNOME-Autostart-enabled=false disables the entry wherever it appears in
        // the group, even after Exec; an empty Exec= does not count.
        if (key == "Hidden" && value == "true") return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
        if (key == "Exec" && !value.empty()) hasExec = true;
    }
    return sawMainGroup && hasExec;
}

LoginItem& LoginItem::standard() {
    // Built once, on the first call, so later changes to XDG_CONFIG_HOME or HOME do not move the
    // entry.
    static AutostartLoginItem item(autostartFolder(), std::string(applicationId), appDisplayName(),
                                   QCoreApplication::applicationFilePath().toStdString());
    return item;
}

}  // namespace pelmora::platform
