#include "export/OutputFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/desktop/OwnTemporaries.h"
#include "platform/desktop/WrittenFiles.h"

namespace pelmora {
namespace {

constexpr mode_t newFileMode = 0644;

std::string quoted(const std::string& text) { return "\u201C" + text + "\u201D"; }

std::string folderName(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    if (folder.empty()) return ".";
    return folder.filename().empty() ? folder.string() : folder.filename().string();
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes = bytes.subspan(std::size_t(written));
    }
    return true;
}

// The mode the new file takes: the replaced file's, or that of a new file.
mode_t modeFor(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    return newFileMode;
}

// Closes on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The folder held open, so that every step names the same one; a folder that may be
// written but not listed still takes files.
int openOutputFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

}  // namespace

OutputFileError OutputFileError::fromErrno(int error, const std::filesystem::path& file) {
    const std::string name = quoted(file.filename().string());
    const std::string folder = quoted(folderName(file));
    const auto sentence = [&]() -> std::string {
        switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "Couldn't save " + name + " because the folder " + folder + " doesn't exist.";
        case EACCES:
        case EPERM:
            return "Couldn't save " + name + " because you don't have permission to write in " + folder + ".";
        case EROFS:
            return "Couldn't save " + name + " because " + folder + " is read-only.";
        case ENOSPC:
        case EDQUOT:
            return "Couldn't save " + name + " because there isn't enough space.";
        case EISDIR:
            return "Couldn't save " + name + " because a folder has that name.";
        default:
            return "Couldn't save " + name + ": " + std::strerror(error) + ".";
        }
    };
    return OutputFileError(sentence(), platform::FileError::kindOf(error), error);
}

void writeOutputFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const Descriptor folderFd{openOutputFolder(folder)};
    if (folderFd.fd < 0) throw OutputFileError::fromErrno(errno, file);
    // A hidden name beside the target keeps the rename within one file system; it is made
    // exclusively, so nothing planted there is followed. It stays open, and so locked
    // against the sweeps of other writes, until after its rename.
    const platform::OwnTemporary temporary = platform::createOwnTemporary(folderFd.fd, newFileMode);
    if (temporary.fd < 0) throw OutputFileError::fromErrno(temporary.error, file);
    const Descriptor held{temporary.fd};
    // Leftovers of writes killed before their rename go next, so their space is free; their
    // age is judged against this temporary's own time stamp, the volume's clock.
    platform::removeLeftTemporaries(folderFd.fd, temporary.fd);

    const int fd = temporary.fd;
    int error = 0;
    if (::fchmod(fd, modeFor(file)) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
    // Known as ours before it takes its name, so a watcher of that folder never takes it
    // for someone else's new file.
    struct stat status {};
    if (error == 0 && ::fstat(fd, &status) == 0) platform::WrittenFiles::shared().record(status);
    const char* name = temporary.name.c_str();
    // Synced, so closing it after the rename has nothing left to report.
    if (error == 0 && ::renameat(folderFd.fd, name, folderFd.fd, file.filename().c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlinkat(folderFd.fd, name, 0);
        throw OutputFileError::fromErrno(error, file);
    }
    ::fsync(folderFd.fd);
}

}  // namespace pelmora
