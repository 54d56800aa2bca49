#include "platform/desktop/OwnTemporaries.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::platform {
namespace {

constexpr std::string_view ownPrefix = ".pelmora-";
constexpr std::string_view ownSuffix = ".tmp";
constexpr std::size_t ownDigits = 16;

// A write that has not touched its temporary for this long was killed: writes go on
// without pause, and a live one also holds its lock.
constexpr std::chrono::minutes leftAfter{5};

bool isLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// A candidate held open while it is judged; closed on every way out.
struct OpenCandidate {
    int fd;
    ~OpenCandidate() {
        if (fd >= 0) ::close(fd);
    }
};

std::vector<std::string> ownTemporariesIn(int folder) {
    std::vector<std::string> names;
    // A folder held only as a path cannot be listed: then there is nothing to sweep.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return names;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (isOwnTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    ::closedir(entries);
    return names;
}

bool isLeftBehind(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return false;
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec));
    if (std::chrono::system_clock::now() - changed < leftAfter) return false;
    // A volume without locks has only the age to go by.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

}  // namespace

OwnTemporary createOwnTemporary(int folder, mode_t mode) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, ".pelmora-%016llx.tmp", static_cast<unsigned long long>(random()));
        const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            // Held until the descriptor closes, so that no other write sweeps it meanwhile;
            // a volume without locks still has the age rule.
            ::flock(fd, LOCK_EX | LOCK_NB);
            return {fd, name, 0};
        }
        if (errno != EEXIST) return {-1, {}, errno};
    }
    return {-1, {}, EEXIST};
}

bool isOwnTemporaryName(std::string_view name) {
    if (name.size() != ownPrefix.size() + ownDigits + ownSuffix.size()) return false;
    if (!name.starts_with(ownPrefix) || !name.ends_with(ownSuffix)) return false;
    const std::string_view digits = name.substr(ownPrefix.size(), ownDigits);
    for (const char c : digits) {
        if (!isLowerHexDigit(c)) return false;
    }
    return true;
}

void removeLeftTemporaries(int folder) {
    for (const std::string& name : ownTemporariesIn(folder)) {
        const OpenCandidate opened{
            ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
        if (opened.fd >= 0 && isLeftBehind(opened.fd)) ::unlinkat(folder, name.c_str(), 0);
    }
}

}  // namespace pelmora::platform
