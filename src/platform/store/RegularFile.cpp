/*
 * Reads whole files that could be anything on disk. The file is opened without blocking and
 * checked with fstat on the open descriptor, so the check and the read concern the same file. It
 * is then read in 16 KiB chunks, within the limit. stillNames compares the device and inode of a
 * name with those of a descriptor.
 */
#include "platform/store/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::platform {

FileReadOutcome readRegularFile(const std::filesystem::path& file, std::size_t limit, std::string& bytes) {
    bytes.clear();
    // Without O_NONBLOCK opening a named pipe waits for a writer forever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // ENOENT and ENOTDIR both count as missing; any other open error, such as a permission error,
    // is failed.
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileReadOutcome::missing : FileReadOutcome::failed;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return FileReadOutcome::failed;
    }
    // A pipe or device is refused before any read, so no read can block on it.
    if (!S_ISREG(info.st_mode) || std::size_t(info.st_size) > limit) {
        ::close(fd);
        return FileReadOutcome::refused;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is simply retried.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            ::close(fd);
            return FileReadOutcome::failed;
        }
        if (count == 0) break;
        // A file that grows while it is read stays within the limit too.
        if (bytes.size() + std::size_t(count) > limit) {
            ::close(fd);
            bytes.clear();
            return FileReadOutcome::refused;
        }
        bytes.append(buffer, std::size_t(count));
    }
    ::close(fd);
    return FileReadOutcome::read;
}

bool stillNames(int folder, const char* name, int fd) {
    struct stat named {};
    struct stat held {};
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

}  // namespace pelmora::platform
