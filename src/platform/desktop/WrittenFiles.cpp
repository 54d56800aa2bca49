/*
 * Keeps a mutex-guarded queue of file identities, newest at the back. record fills it after
 * writes, and contains searches it with a fresh stat of a path.
 */
#include "platform/desktop/WrittenFiles.h"

#include <algorithm>

#include <sys/stat.h>

namespace pelmora::platform {

WrittenFiles& WrittenFiles::shared() {
    static WrittenFiles files;
    return files;
}

WrittenFiles::Identity WrittenFiles::identity(const struct stat& status) {
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::int64_t(status.st_size),
            std::int64_t(status.st_mtim.tv_sec), std::int64_t(status.st_mtim.tv_nsec)};
}

void WrittenFiles::record(const struct stat& status) {
    const Identity written = identity(status);
    std::lock_guard lock(mutex_);
    // Removing an equal entry first keeps entries unique, and re-recording moves the entry to the
    // newest end.
    std::erase(written_, written);
    written_.push_back(written);
    // The 257th distinct record drops the oldest one.
    if (written_.size() > capacity) written_.pop_front();
}

bool WrittenFiles::contains(const std::filesystem::path& file) const {
    struct stat status {};
    // Links are followed, and a failed stat or a file that is not regular is never ours.
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    const Identity found = identity(status);
    std::lock_guard lock(mutex_);
    return std::find(written_.begin(), written_.end(), found) != written_.end();
}

}  // namespace pelmora::platform
