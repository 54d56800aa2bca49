#pragma once

#include <filesystem>
#include <string_view>

namespace pelmora::platform {

// Replaces `file` whole with `bytes`: they go to a new file in the same folder (made when
// missing), which is synced and then renamed over the old one, so a reader or a crash sees
// either the old document or the new one, never a mixture. False when any step failed; the
// old file is then untouched and no temporary file is left behind.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Deletes the temporary files of `file` that writes killed before they finished left
// beside it. A temporary that a write is still filling, in this process or another, stays.
void removeStaleTemporaries(const std::filesystem::path& file);

}  // namespace pelmora::platform
