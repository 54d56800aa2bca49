// Writes a user file in a process of its own, where it may drop privileges, limit file sizes
// or mount a file system of its own without touching the test program, and checks how the
// write failed. Started by the user-file tests:
//   pelmora_user_files_child read-only-folder|full-volume|read-only-volume|size-limit FOLDER
// Exit 0: failed as it should and left the folder as it was; 77: what the case needs cannot
// be set up here; anything else: which check did not hold.

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/desktop/FileError.h"
#include "platform/desktop/UserFiles.h"

namespace {

namespace fs = std::filesystem;
using pelmora::platform::FileError;
using Kind = FileError::Kind;
using Bytes = std::vector<std::uint8_t>;

constexpr int unavailable = 77;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// 0 when `write` threw `kind` and `folder` holds exactly `names` afterwards.
template <class Write>
int checkFailure(Write write, Kind kind, const fs::path& folder, const std::set<std::string>& names) {
    try {
        write();
        return 1;
    } catch (const FileError& error) {
        if (error.kind() != kind) return 2;
    } catch (...) {
        return 3;
    }
    return namesIn(folder) == names ? 0 : 4;
}

// A fresh mount namespace with a small tmpfs over `at`; false where the system allows none.
bool mountSmallVolume(const fs::path& at, const char* options) {
    if (::geteuid() != 0 && ::unshare(CLONE_NEWUSER) != 0) return false;
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
}

// The folder holds "old.png" and may not be written.
int readOnlyFolder(const fs::path& folder) {
    // The superuser writes anywhere; try as nobody.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return unavailable;
    const Bytes bytes{'n', 'e', 'w'};
    const int replaced = checkFailure([&] { pelmora::platform::replaceFile(folder / "old.png", bytes); },
                                      Kind::permissionDenied, folder, {"old.png"});
    if (replaced != 0) return replaced;
    return checkFailure([&] { pelmora::platform::createNewFile(folder / "new.png", bytes); },
                        Kind::permissionDenied, folder, {"old.png"});
}

int fullVolume(const fs::path& folder) {
    if (!mountSmallVolume(folder, "size=256k")) return unavailable;
    std::ofstream(folder / "old.png") << "old";
    const Bytes large(512 * 1024, 0x5A);
    const int created = checkFailure([&] { pelmora::platform::createNewFile(folder / "a.png", large); },
                                     Kind::diskFull, folder, {"old.png"});
    if (created != 0) return created;
    const int replaced = checkFailure([&] { pelmora::platform::replaceFile(folder / "old.png", large); },
                                      Kind::diskFull, folder, {"old.png"});
    if (replaced != 0) return replaced;
    return contentsOf(folder / "old.png") == "old" ? 0 : 5;
}

int readOnlyVolume(const fs::path& folder) {
    if (!mountSmallVolume(folder, "size=64k")) return unavailable;
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return unavailable;
    return checkFailure([&] { pelmora::platform::createNewFile(folder / "a.png", Bytes{'x'}); },
                        Kind::readOnlyVolume, folder, {});
}

int sizeLimit(const fs::path& folder) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return unavailable;
    const Bytes large(256 * 1024, 0x5A);
    return checkFailure([&] { pelmora::platform::createNewFile(folder / "a.png", large); }, Kind::diskFull,
                        folder, {});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    const std::string scenario = argv[1];
    const fs::path folder = argv[2];
    if (scenario == "read-only-folder") return readOnlyFolder(folder);
    if (scenario == "full-volume") return fullVolume(folder);
    if (scenario == "read-only-volume") return readOnlyVolume(folder);
    if (scenario == "size-limit") return sizeLimit(folder);
    return 64;
}
