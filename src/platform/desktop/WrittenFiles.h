#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>

struct stat;

namespace pelmora::platform {

// The files this process wrote for the user (exports, quick saves), known by what they are
// rather than by name: device, inode, size and modification time. So a file we wrote is
// recognised wherever it lands or is moved to, and one that anybody rewrites afterwards is
// no longer ours. Only the newest `capacity` writes are kept. Thread-safe.
class WrittenFiles {
public:
    static constexpr std::size_t capacity = 256;

    static WrittenFiles& shared();

    // Notes a file from its status, taken after its last byte was written.
    void record(const struct stat& status);
    // Whether the file at `file` (links followed) is one this process wrote, unchanged.
    bool contains(const std::filesystem::path& file) const;

private:
    struct Identity {
        std::uint64_t device;
        std::uint64_t inode;
        std::int64_t size;
        std::int64_t modifiedSeconds;
        std::int64_t modifiedNanoseconds;
        bool operator==(const Identity&) const = default;
    };
    static Identity identity(const struct stat& status);

    mutable std::mutex mutex_;
    std::deque<Identity> written_;
};

}  // namespace pelmora::platform
