#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/desktop/FileError.h"

namespace pelmora {

// A file that could not be written: what() is a sentence fit to show the user as it is,
// `kind` says why, for a caller that reacts, and `code` is the system's errno (0 when the
// failure was found by us).
class OutputFileError : public std::runtime_error {
public:
    using Kind = platform::FileError::Kind;

    explicit OutputFileError(const std::string& sentence, Kind kind = Kind::other, int code = 0)
        : std::runtime_error(sentence), kind_(kind), code_(code) {}
    // The same failure, in the user file's own words.
    explicit OutputFileError(const platform::FileError& error)
        : OutputFileError(error.what(), error.kind(), error.code()) {}

    std::string description() const { return what(); }
    Kind kind() const { return kind_; }
    int code() const { return code_; }

    // The sentence for a write of `file` that failed with the system error `error`.
    static OutputFileError fromErrno(int error, const std::filesystem::path& file);

private:
    Kind kind_;
    int code_;
};

// Replaces `file` whole with `bytes`: they go to a new, hidden file in the same folder,
// which is synced and renamed over the target, so the target holds either its previous
// contents or all of the new bytes. A missing folder is not made. A new file gets mode
// 0644; a replaced file keeps its mode. Throws OutputFileError; on failure no temporary
// file is left behind and any file at the target is untouched. Temporaries that killed
// writes left in the folder are removed on the way (see platform/desktop/OwnTemporaries.h).
// Any thread.
void writeOutputFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

}  // namespace pelmora
