#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace pelmora::platform {

// Why a user file could not be written. `what()` is the sentence a toast shows, in our own
// words; `kind` lets a caller react (a never-overwrite save tries the next name on
// `alreadyExists`); `code` is the system's errno, 0 when the failure was found by us.
class FileError : public std::runtime_error {
public:
    enum class Kind {
        alreadyExists,     // something already has the name (a never-overwrite save)
        folderMissing,     // the folder is gone
        notAFolder,        // the folder's path names a file
        isFolder,          // the name belongs to a folder
        permissionDenied,  // the folder may not be written
        readOnlyVolume,    // the folder is on a volume mounted read-only
        diskFull,          // no space or quota left, or the file is too large for the volume
        invalidName,       // the name is empty, too long, or not allowed here
        other,             // any other failure of the system
    };

    FileError(Kind kind, const std::filesystem::path& file, int code = 0);

    Kind kind() const { return kind_; }
    int code() const { return code_; }
    const std::filesystem::path& file() const { return file_; }

    // The kind the system's error number stands for.
    static Kind kindOf(int code);

private:
    Kind kind_;
    int code_;
    std::filesystem::path file_;
};

}  // namespace pelmora::platform
