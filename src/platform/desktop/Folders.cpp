/*
 * Finds the user's home, desktop and pictures folders, and turns paths into tilde forms and short
 * display names and back. The home folder comes from $HOME, or from the account database through
 * homeOfAccount; the desktop and pictures folders come from the screen-capture domain.
 * expandTilde, abbreviateWithTilde and folderDisplayName each call homeFolder on every use, so a
 * change to HOME shows at once.
 */
#include "platform/desktop/Folders.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "platform/desktop/ScreenCaptureDomain.h"

namespace pelmora::platform {
namespace {

std::string homeOfAccount(const char* name) {
    // sysconf gives -1 when there is no fixed limit, so 16384 bytes is used instead; a buffer that
    // is too small makes the lookup fail, and the result is empty.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A null name looks up the account of the process's real user id.
    const int error = name ? ::getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found)
                           : ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // An error, a missing entry or an entry without a home all give an empty string, which callers
    // treat as unknown.
    if (error != 0 || !found || !found->pw_dir) return {};
    return found->pw_dir;
}

std::string withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
}

}  // namespace

std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    // A relative or empty HOME is skipped in favour of the account entry; if that fails too, the
    // root is used.
    if (home && home[0] == '/') return withoutTrailingSlashes(home);
    const std::string account = homeOfAccount(nullptr);
    return account.empty() ? std::filesystem::path("/") : std::filesystem::path(account);
}

// Read through the screen-capture domain's reader of user-dirs.dirs, which never waits on
// a file that is not a regular one, rather than Qt's own.
std::filesystem::path desktopFolder() { return ScreenCaptureDomain::current().desktopFolder(); }

std::filesystem::path picturesFolder() {
    const ScreenCaptureDomain session = ScreenCaptureDomain::current();
    return session.picturesFolder().value_or(session.home / "Pictures");
}

std::string expandTilde(std::string_view path) {
    if (!path.starts_with('~')) return std::string(path);
    const std::size_t slash = path.find('/');
    // For "~ann/x" the slash is at 4, so user is "ann" and rest is "/x"; for "~" alone both are
    // empty and the result is the home folder.
    const std::string_view user = path.substr(1, slash == std::string_view::npos ? path.npos : slash - 1);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    std::string home = user.empty() ? homeFolder().string() : homeOfAccount(std::string(user).c_str());
    if (home.empty()) return std::string(path);
    home = withoutTrailingSlashes(home);
    // With "/" as home, "~/x" gives "/x" rather than "//x".
    if (home == "/" && !rest.empty()) return std::string(rest);
    return home + std::string(rest);
}

std::string abbreviateWithTilde(std::string_view path) {
    const std::string home = homeFolder().string();
    // A home of "/" would prefix every absolute path, so no path is abbreviated then.
    if (home == "/" || !path.starts_with(home)) return std::string(path);
    const std::string_view rest = path.substr(home.size());
    if (rest.empty()) return "~";
    // With home "/home/ann", "/home/annie" leaves rest "ie", which is not a component boundary, so
    // the path is returned unchanged.
    if (!rest.starts_with('/')) return std::string(path);
    const std::string inside = withoutTrailingSlashes(rest);
    // "/home/ann/" leaves rest "/", which stays "/" after stripping and so reads "~".
    return inside == "/" ? "~" : "~" + inside;
}

std::string folderDisplayName(const std::filesystem::path& folder) {
    const std::string path = withoutTrailingSlashes(folder.string());
    if (path == "/") return "/";
    if (path == homeFolder().string()) return "Home";
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace pelmora::platform
