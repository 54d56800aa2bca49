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

#include "platform/store/RegularFile.h"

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

std::chrono::nanoseconds modifiedAt(const struct stat& info) {
    return std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
}

// `volumeNow` is the volume's own time; a stamp later than it gives no age to go by.
bool isLeftBehind(int fd, std::chrono::nanoseconds volumeNow) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return false;
    if (volumeNow - modifiedAt(info) < leftAfter) return false;
    // A volume without locks has only the age to go by.
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// Locks a temporary just made and checks that it still has its name: a sweep may have
// judged it in the moment before the lock, and then removes it.
bool isHeldUnderName(int folder, const char* name, int fd) {
    // A volume without locks still has the age rule.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    return stillNames(folder, name, fd);
}

}  // namespace

OwnTemporary createOwnTemporary(int folder, mode_t mode) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, ".pelmora-%016llx.tmp", static_cast<unsigned long long>(random()));
        const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST) return {-1, {}, errno};
            continue;
        }
        // Held until the descriptor closes, so that no other write sweeps it meanwhile.
        if (isHeldUnderName(folder, name, fd)) return {fd, name, 0};
        ::close(fd);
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

void removeLeftTemporaries(int folder, int fresh) {
    struct stat made {};
    // Without the volume's time there is no age to judge by.
    if (::fstat(fresh, &made) != 0) return;
    const std::chrono::nanoseconds volumeNow = modifiedAt(made);
    for (const std::string& name : ownTemporariesIn(folder)) {
        const OpenCandidate opened{
            ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
        if (opened.fd >= 0 && isLeftBehind(opened.fd, volumeNow) && stillNames(folder, name.c_str(), opened.fd))
            ::unlinkat(folder, name.c_str(), 0);
    }
}

}  // namespace pelmora::platform
