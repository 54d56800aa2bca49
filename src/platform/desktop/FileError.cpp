/*
 * Turns a failed save into a sentence for the user and maps system error numbers to kinds. The
 * constructor writes the message once, through describe, from the file's name and a display name
 * of its folder, and keeps the kind, code and path for callers to inspect. A caller usually takes
 * an errno through kindOf first and passes the result and the errno to the constructor.
 */
#include "platform/desktop/FileError.h"

#include <cerrno>
#include <cstring>

#include "platform/desktop/Folders.h"

namespace pelmora::platform {
namespace {

std::string quoted(const std::string& text) { return "\u201C" + text + "\u201D"; }

std::string describe(FileError::Kind kind, const std::filesystem::path& file, int code) {
    const std::string name = quoted(file.filename().string());
    // A bare name such as "shot.png" has no parent path, so "." stands for the current folder, and
    // folderDisplayName shows it as ".".
    const std::filesystem::path folderPath = file.has_parent_path() ? file.parent_path() : ".";
    const std::string folder = quoted(folderDisplayName(folderPath));
    using Kind = FileError::Kind;
    switch (kind) {
        case Kind::alreadyExists: return "A file named " + name + " already exists in " + folder + ".";
        case Kind::folderMissing: return "The folder " + folder + " no longer exists.";
        case Kind::notAFolder: return folder + " is not a folder.";
        case Kind::isFolder: return "There is a folder named " + name + " in " + folder + ".";
        case Kind::permissionDenied: return "You don't have permission to save in " + folder + ".";
        case Kind::readOnlyVolume: return folder + " is on a disk that can't be written to.";
        case Kind::diskFull: return "There isn't enough space to save " + name + ".";
        case Kind::invalidName: return name + " can't be used as a file name.";
        // Only Kind::other falls through to the generic sentence below.
        case Kind::other: break;
    }
    // A code of 0 means the failure was found without a system error, so no system text is quoted;
    // any other code adds the C library's description of that errno.
    std::string reason = code != 0 ? std::strerror(code) : "unknown error";
    return "Couldn't save " + name + " (" + reason + ").";
}

}  // namespace

FileError::FileError(Kind kind, const std::filesystem::path& file, int code)
    : std::runtime_error(describe(kind, file, code)), kind_(kind), code_(code), file_(file) {}

// Several errnos collapse into one kind. EACCES and EPERM both mean permission; ENOSPC, EDQUOT and
// EFBIG all mean a full disk; ENAMETOOLONG, EINVAL and EILSEQ mean a bad name. ENOENT is read as a
// missing folder.
FileError::Kind FileError::kindOf(int code) {
    switch (code) {
        case EEXIST: return Kind::alreadyExists;
        case ENOENT: return Kind::folderMissing;
        case ENOTDIR: return Kind::notAFolder;
        case EISDIR: return Kind::isFolder;
        case EACCES:
        case EPERM: return Kind::permissionDenied;
        case EROFS: return Kind::readOnlyVolume;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return Kind::diskFull;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ: return Kind::invalidName;
        default: return Kind::other;
    }
}

}  // namespace pelmora::platform
