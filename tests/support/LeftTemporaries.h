#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pelmora::platform::testing_support {

// What a folder may hold beside a file being written: temporaries of ours that a killed
// write left, fresh ones, one a write still holds, and things that only look like ours.
// Each entry is made `age` old; the names that a sweep must remove are `removable`.
class LeftTemporaries {
public:
    explicit LeftTemporaries(std::filesystem::path folder) : folder_(std::move(folder)) {
        using namespace std::chrono_literals;
        plant(".pelmora-0123456789abcdef.tmp", 1h);
        plant(".pelmora-00000000000000ff.tmp", 6min);
        plant(".pelmora-fedcba9876543210.tmp", 1min);    // a write may still be at it
        plant(".pelmora-0123456789abcdeg.tmp", 1h);      // not a name we give
        plant(".pelmora-0123456789ABCDEF.tmp", 1h);
        plant(".pelmora-0123456789abcdef.tmp.x", 1h);
        plant("pelmora-0123456789abcdef.tmp", 1h);
        plant(".shot.png.AbC123", 1h);                   // another program's temporary
        std::filesystem::create_directory(folder_ / ".pelmora-1111111111111111.tmp");
        age(".pelmora-1111111111111111.tmp", 1h);
        plant("linked.png", 1h);
        std::filesystem::create_symlink(folder_ / "linked.png", folder_ / ".pelmora-2222222222222222.tmp");
        planted_.insert(".pelmora-2222222222222222.tmp");
        plant(".pelmora-3333333333333333.tmp", 1h);      // held by a write in another process
        held_ = ::open((folder_ / ".pelmora-3333333333333333.tmp").c_str(), O_RDONLY | O_CLOEXEC);
        ::flock(held_, LOCK_EX);
    }
    ~LeftTemporaries() {
        if (held_ >= 0) ::close(held_);
    }
    LeftTemporaries(const LeftTemporaries&) = delete;
    LeftTemporaries& operator=(const LeftTemporaries&) = delete;

    static std::set<std::string> removable() {
        return {".pelmora-0123456789abcdef.tmp", ".pelmora-00000000000000ff.tmp"};
    }

    // Every name in the folder now.
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            found.insert(entry.path().filename().string());
        return found;
    }

    // The names planted here, less the removable ones, with `extra` added.
    std::set<std::string> kept(const std::set<std::string>& extra) const {
        std::set<std::string> result = planted_;
        for (const auto& name : removable()) result.erase(name);
        result.insert(extra.begin(), extra.end());
        return result;
    }

private:
    void plant(const std::string& name, std::chrono::minutes old) {
        std::ofstream(folder_ / name) << "left";
        age(name, old);
    }
    void age(const std::string& name, std::chrono::minutes old) {
        std::filesystem::last_write_time(folder_ / name, std::filesystem::file_time_type::clock::now() - old);
        planted_.insert(name);
    }

    std::filesystem::path folder_;
    std::set<std::string> planted_;
    int held_ = -1;
};

}  // namespace pelmora::platform::testing_support
