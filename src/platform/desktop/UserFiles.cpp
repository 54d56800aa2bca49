#include "platform/desktop/UserFiles.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/desktop/FileError.h"
#include "platform/desktop/OwnTemporaries.h"
#include "platform/desktop/WrittenFiles.h"

namespace pelmora::platform {
namespace {

constexpr std::size_t maximumNameBytes = 255;

[[noreturn]] void fail(const std::filesystem::path& file, int code) {
    throw FileError(FileError::kindOf(code), file, code);
}

// Closes on every way out.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { release(); }
    int release() {
        const int result = fd >= 0 ? ::close(fd) : 0;
        fd = -1;
        return result;
    }
};

// The folder the file goes into, held open so that every later step names the same folder.
Descriptor openFolder(const std::filesystem::path& file) {
    const std::filesystem::path name = file.filename();
    if (name.empty() || name == "." || name == "..") throw FileError(FileError::Kind::invalidName, file);
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written but not listed still takes files.
    if (fd < 0 && errno == EACCES) fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(file, errno);
    return Descriptor(fd);
}

// Known as ours before it takes its name, so whoever watches that folder can tell it from a
// file that someone else wrote there. A rename or a link keeps what it is known by.
void noteWritten(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) == 0) WrittenFiles::shared().record(status);
}

int writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes = bytes.subspan(std::size_t(written));
    }
    return 0;
}

// A new hidden temporary of ours in the folder, held open, and so locked against every
// sweep, until it is destroyed: the writes keep it until after its rename.
class HeldTemporary {
public:
    HeldTemporary(int folder, const std::filesystem::path& file) : made_(createOwnTemporary(folder, 0666)) {
        if (made_.fd < 0) fail(file, made_.error);
    }
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;
    // Closing reports nothing that matters: the bytes were synced before any rename.
    ~HeldTemporary() { ::close(made_.fd); }

    int fd() const { return made_.fd; }
    const char* name() const { return made_.name.c_str(); }

private:
    OwnTemporary made_;
};

// The bytes written and synced into the temporary. Leftovers of earlier writes killed
// before their rename go first, so the space they held is free for this one; their age is
// judged against the new temporary's own time stamp.
void fillTemporary(int folder, const HeldTemporary& temporary, const std::filesystem::path& file,
                   std::span<const std::uint8_t> bytes) {
    removeLeftTemporaries(folder, temporary.fd());
    int error = writeAll(temporary.fd(), bytes);
    if (error == 0 && ::fsync(temporary.fd()) != 0) error = errno;
    if (error != 0) {
        ::unlinkat(folder, temporary.name(), 0);
        fail(file, error);
    }
    noteWritten(temporary.fd());
}

// Makes the new name durable; a folder that cannot be synced does not undo the write.
void syncFolder(int folder) { ::fsync(folder); }

// Last way for volumes without rename-without-replace and hard links: create the target
// itself exclusively and write it, removing it again when the write fails.
void writeExclusively(int folder, const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    const std::string name = file.filename().string();
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) fail(file, errno);
    Descriptor target(fd);
    int error = writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (error == 0) noteWritten(fd);
    if (target.release() != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlinkat(folder, name.c_str(), 0);
        fail(file, error);
    }
}

bool isUnsupported(int code) { return code == EINVAL || code == ENOSYS || code == ENOTSUP || code == EPERM; }

std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The length of the well-formed UTF-8 character at the start of `text`, 0 when broken.
std::size_t validCharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = utf8SequenceLength(lead);
    if (length == 0 || length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
    }
    const auto second = static_cast<unsigned char>(text[1 % length]);
    if (lead == 0xE0 && second < 0xA0) return 0;                   // overlong
    if (lead == 0xED && second >= 0xA0) return 0;                  // surrogate
    if (lead == 0xF0 && second < 0x90) return 0;                   // overlong
    if (lead == 0xF4 && second >= 0x90) return 0;                  // beyond U+10FFFF
    return length;
}

bool isControl(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character.front());
    if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
    // U+0080 to U+009F
    return character.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

}  // namespace

void replaceFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    Descriptor folder = openFolder(file);
    const HeldTemporary temporary(folder.fd, file);
    fillTemporary(folder.fd, temporary, file, bytes);
    if (::renameat(folder.fd, temporary.name(), folder.fd, file.filename().c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folder.fd, temporary.name(), 0);
        fail(file, error);
    }
    syncFolder(folder.fd);
}

void createNewFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    Descriptor folder = openFolder(file);
    const HeldTemporary temporary(folder.fd, file);
    fillTemporary(folder.fd, temporary, file, bytes);
    const std::string target = file.filename().string();
    const char* name = target.c_str();
    // Renaming without replacing is atomic and never follows a link at the target.
    if (::renameat2(folder.fd, temporary.name(), folder.fd, name, RENAME_NOREPLACE) == 0) {
        syncFolder(folder.fd);
        return;
    }
    int error = errno;
    if (isUnsupported(error)) {
        // A hard link refuses an existing name just as well.
        if (::linkat(folder.fd, temporary.name(), folder.fd, name, 0) == 0) {
            ::unlinkat(folder.fd, temporary.name(), 0);
            syncFolder(folder.fd);
            return;
        }
        error = errno;
        if (isUnsupported(error)) {
            ::unlinkat(folder.fd, temporary.name(), 0);
            writeExclusively(folder.fd, file, bytes);
            syncFolder(folder.fd);
            return;
        }
    }
    ::unlinkat(folder.fd, temporary.name(), 0);
    fail(file, error);
}

std::string safeFileName(std::string_view name, std::size_t reservedBytes) {
    const std::size_t limit = reservedBytes >= maximumNameBytes ? 0 : maximumNameBytes - reservedBytes;
    std::string result;
    while (!name.empty()) {
        const std::size_t length = validCharacterLength(name);
        if (length == 0) {
            name.remove_prefix(1);
            continue;
        }
        const std::string_view character = name.substr(0, length);
        name.remove_prefix(length);
        if (character == "/" || isControl(character)) continue;
        if (result.size() + length > limit) break;
        result += character;
    }
    if (result == "." || result == "..") return {};
    return result;
}

}  // namespace pelmora::platform
