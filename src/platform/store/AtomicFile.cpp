#include "platform/store/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/store/RegularFile.h"

namespace pelmora::platform {
namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced does not undo the write.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Temporaries are ".<name>.XXXXXX", the six characters letters and digits, as mkostemp
// fills them in.
std::string temporaryPrefix(const std::filesystem::path& file) { return "." + file.filename().string() + "."; }
constexpr std::size_t temporarySuffixLength = 6;

bool isTemporaryName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + temporarySuffixLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

constexpr int temporaryTries = 100;

// A new temporary beside `file`, locked until it is closed, so that no clean-up takes it
// for a stale one. A clean-up that locked it in the moment before has removed it by the
// time the lock is ours; then another is made. -1 when none could be made.
int lockedTemporary(const std::filesystem::path& folder, const std::filesystem::path& file,
                    std::string& temporary) {
    for (int attempt = 0; attempt < temporaryTries; ++attempt) {
        // A hidden name beside the target: the rename stays within one file system.
        temporary = (folder / (temporaryPrefix(file) + std::string(temporarySuffixLength, 'X'))).string();
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX) != 0) {
            ::unlink(temporary.c_str());
            ::close(fd);
            return -1;
        }
        if (stillNames(AT_FDCWD, temporary.c_str(), fd)) return fd;
        ::close(fd);
    }
    return -1;
}

}  // namespace

void removeStaleTemporaries(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string prefix = temporaryPrefix(file);
    std::error_code error;
    std::vector<std::filesystem::path> candidates;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (isTemporaryName(entry.path().filename().string(), prefix)) candidates.push_back(entry.path());
    }
    for (const auto& candidate : candidates) {
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat info {};
        // A write holds its temporary locked until it is renamed into place.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            stillNames(AT_FDCWD, candidate.c_str(), fd))
            ::unlink(candidate.c_str());
        ::close(fd);
    }
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;

    std::string temporary;
    const int fd = lockedTemporary(folder, file, temporary);
    if (fd < 0) return false;

    // Held until after the rename.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool renamed = written && ::rename(temporary.c_str(), file.c_str()) == 0;
    ::close(fd);  // the data is synced: closing cannot lose it any more
    if (!renamed) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

}  // namespace pelmora::platform
