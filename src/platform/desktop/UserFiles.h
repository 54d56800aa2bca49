#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace pelmora::platform {

// Writing the user's own files (exports, quick saves). Both writes go through a hidden
// temporary file in the target's folder, synced before it takes the target's name, so the
// target path never holds a half-written file: a failure (a full disk, a vanished or
// read-only folder) leaves whatever was there before and no temporary file. Temporaries
// that killed writes left in the folder are removed on the way (see OwnTemporaries.h). Missing
// folders are never created. Failures throw FileError. Synchronous; any thread.

// Puts `bytes` at `file`, replacing what is there. A symbolic link at that name is
// replaced itself, never written through.
void replaceFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// Puts `bytes` at `file` only when nothing has that name, not even a dangling symbolic
// link; otherwise throws FileError of kind `alreadyExists` and changes nothing, also when
// the name was taken a moment before the write ended.
void createNewFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// A file name made from another name (a screenshot's, a typed one) that is safe to join to
// a folder: without "/", NUL and other control characters or broken UTF-8, and at most
// 255 - `reservedBytes` bytes long, cut between characters, so that a suffix such as
// " 999.png" still fits. Empty when nothing usable is left ("", ".", "..").
std::string safeFileName(std::string_view name, std::size_t reservedBytes = 0);

}  // namespace pelmora::platform
