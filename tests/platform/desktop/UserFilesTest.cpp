#include <csignal>
#include <fstream>
#include <functional>
#include <set>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/desktop/FileError.h"
#include "platform/desktop/OwnTemporaries.h"
#include "platform/desktop/UserFiles.h"
#include "support/LeftTemporaries.h"

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Kind = FileError::Kind;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The kind of FileError that `write` throws; none when it succeeds.
template <class Write>
std::optional<Kind> failureOf(Write write) {
    try {
        write();
        return std::nullopt;
    } catch (const FileError& error) {
        EXPECT_FALSE(std::string(error.what()).empty());
        return error.kind();
    }
}

class UserFilesTest : public ::testing::Test {
protected:
    fs::path path(const std::string& name) const { return fs::path(folder.path().toStdString()) / name; }
    fs::path root() const { return folder.path().toStdString(); }

    QTemporaryDir folder;
};

TEST_F(UserFilesTest, ReplaceWritesANewFileAndReplacesAnOldOneWhole) {
    replaceFile(path("a.png"), bytesOf("first"));
    EXPECT_EQ(contentsOf(path("a.png")), "first");
    replaceFile(path("a.png"), bytesOf("2nd"));
    EXPECT_EQ(contentsOf(path("a.png")), "2nd");
    EXPECT_EQ(namesIn(root()), std::set<std::string>{"a.png"});
}

TEST_F(UserFilesTest, NewFilesGetTheUsualPermissionsNotPrivateOnes) {
    const mode_t old = ::umask(022);
    createNewFile(path("a.png"), bytesOf("x"));
    ::umask(old);
    EXPECT_EQ(fs::status(path("a.png")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(UserFilesTest, CreateNeverOverwritesAndSaysAlreadyExists) {
    createNewFile(path("a.png"), bytesOf("mine"));
    EXPECT_EQ(failureOf([&] { createNewFile(path("a.png"), bytesOf("other")); }), Kind::alreadyExists);
    EXPECT_EQ(contentsOf(path("a.png")), "mine");
    EXPECT_EQ(namesIn(root()), std::set<std::string>{"a.png"});
}

TEST_F(UserFilesTest, CreateRefusesAPlantedSymlinkAndNeverWritesThroughIt) {
    const fs::path victim = path("victim.txt");
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, path("a.png"));
    fs::create_symlink(path("nowhere"), path("dangling.png"));
    EXPECT_EQ(failureOf([&] { createNewFile(path("a.png"), bytesOf("evil")); }), Kind::alreadyExists);
    EXPECT_EQ(failureOf([&] { createNewFile(path("dangling.png"), bytesOf("evil")); }), Kind::alreadyExists);
    EXPECT_EQ(contentsOf(victim), "keep");
    EXPECT_FALSE(fs::exists(path("nowhere")));
}

TEST_F(UserFilesTest, ReplaceSwapsASymlinkForTheFileInsteadOfWritingThroughIt) {
    const fs::path victim = path("victim.txt");
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, path("a.png"));
    replaceFile(path("a.png"), bytesOf("new"));
    EXPECT_FALSE(fs::is_symlink(path("a.png")));
    EXPECT_EQ(contentsOf(path("a.png")), "new");
    EXPECT_EQ(contentsOf(victim), "keep");
}

TEST_F(UserFilesTest, AFolderAtTheNameIsNeitherReplacedNorEntered) {
    fs::create_directory(path("a.png"));
    EXPECT_EQ(failureOf([&] { replaceFile(path("a.png"), bytesOf("x")); }), Kind::isFolder);
    EXPECT_EQ(failureOf([&] { createNewFile(path("a.png"), bytesOf("x")); }), Kind::alreadyExists);
    EXPECT_TRUE(fs::is_directory(path("a.png")));
    EXPECT_EQ(namesIn(root()), std::set<std::string>{"a.png"});
}

TEST_F(UserFilesTest, AVanishedFolderIsReportedAndNeverMade) {
    const fs::path gone = path("gone");
    fs::create_directory(gone);
    fs::remove(gone);
    EXPECT_EQ(failureOf([&] { createNewFile(gone / "a.png", bytesOf("x")); }), Kind::folderMissing);
    EXPECT_EQ(failureOf([&] { replaceFile(gone / "a.png", bytesOf("x")); }), Kind::folderMissing);
    EXPECT_FALSE(fs::exists(gone));
}

TEST_F(UserFilesTest, AFileInPlaceOfTheFolderIsReported) {
    std::ofstream(path("plain")) << "x";
    EXPECT_EQ(failureOf([&] { replaceFile(path("plain") / "a.png", bytesOf("x")); }), Kind::notAFolder);
}

TEST_F(UserFilesTest, NamesThatCannotBeFileNamesAreRefused) {
    EXPECT_EQ(failureOf([&] { replaceFile(root() / "", bytesOf("x")); }), Kind::invalidName);
    EXPECT_EQ(failureOf([&] { createNewFile(root() / "..", bytesOf("x")); }), Kind::invalidName);
    EXPECT_EQ(failureOf([&] { createNewFile(path(std::string(256, 'n')), bytesOf("x")); }), Kind::invalidName);
    EXPECT_TRUE(namesIn(root()).empty());
}

TEST_F(UserFilesTest, ErrorTextsNameTheFileAndTheFolderInOurOwnWords) {
    createNewFile(path("a.png"), bytesOf("x"));
    try {
        createNewFile(path("a.png"), bytesOf("x"));
        FAIL();
    } catch (const FileError& error) {
        const std::string folderName = root().filename().string();
        EXPECT_EQ(std::string(error.what()),
                  "A file named \u201Ca.png\u201D already exists in \u201C" + folderName + "\u201D.");
        EXPECT_EQ(error.code(), EEXIST);
    }
}

// A write into a folder removes the temporaries that killed writes of ours left there, and
// nothing else: not a fresh one, one a write holds, nor a file that only looks like ours.
TEST_F(UserFilesTest, AWriteRemovesOnlyOurOwnLeftTemporariesFromItsFolder) {
    const std::pair<const char*, std::function<void(const fs::path&)>> writes[] = {
        {"replace", [](const fs::path& file) { replaceFile(file, bytesOf("new")); }},
        {"create", [](const fs::path& file) { createNewFile(file, bytesOf("new")); }},
    };
    for (const auto& [name, write] : writes) {
        const fs::path folder = path(name);
        fs::create_directory(folder);
        const testing_support::LeftTemporaries left(folder);
        write(folder / "a.png");
        EXPECT_EQ(left.names(), left.kept({"a.png"})) << name;
        EXPECT_EQ(contentsOf(folder / "a.png"), "new") << name;
        EXPECT_EQ(contentsOf(folder / "linked.png"), "left") << name;
    }
}

// What a write killed before its rename leaves is recognised as ours by the next write.
TEST_F(UserFilesTest, TheTemporaryOfAKilledWriteIsRemovedByTheNextWrite) {
    const int folder = ::open(root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const OwnTemporary killed = createOwnTemporary(folder, 0666);
    ::close(folder);
    ASSERT_GE(killed.fd, 0);
    ::close(killed.fd);
    fs::last_write_time(path(killed.name), fs::file_time_type::clock::now() - std::chrono::hours(1));
    replaceFile(path("a.png"), bytesOf("new"));
    EXPECT_EQ(namesIn(root()), std::set<std::string>{"a.png"});
}

// Runs `body` in a child process, so that it may drop privileges, set limits or mount a
// file system of its own without touching the test program; its exit code is returned.
// 77 means the child could not set up what the test needs.
template <class Body>
int inChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

constexpr int unavailable = 77;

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

TEST_F(UserFilesTest, AReadOnlyFolderIsReportedAndLeftAsItWas) {
    std::ofstream(path("old.png")) << "old";
    fs::permissions(root(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const int result = inChild([&] {
        // The superuser writes anywhere; try as nobody.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return unavailable;
        const int replaced = checkFailure([&] { replaceFile(path("old.png"), bytesOf("new")); },
                                          Kind::permissionDenied, root(), {"old.png"});
        if (replaced != 0) return replaced;
        return checkFailure([&] { createNewFile(path("new.png"), bytesOf("new")); }, Kind::permissionDenied,
                            root(), {"old.png"});
    });
    fs::permissions(root(), fs::perms::owner_all);
    if (result == unavailable) GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(contentsOf(path("old.png")), "old");
}

// A fresh mount namespace with a small tmpfs over `at`; false where the system allows none.
bool mountSmallVolume(const fs::path& at, const char* options) {
    if (::geteuid() != 0 && ::unshare(CLONE_NEWUSER) != 0) return false;
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
}

TEST_F(UserFilesTest, ADiskThatFillsMidWriteLeavesNoFileAndKeepsTheOldOne) {
    const fs::path volume = path("volume");
    fs::create_directory(volume);
    const Bytes large(512 * 1024, 0x5A);
    const int result = inChild([&] {
        if (!mountSmallVolume(volume, "size=256k")) return unavailable;
        std::ofstream(volume / "old.png") << "old";
        const int created = checkFailure([&] { createNewFile(volume / "a.png", large); }, Kind::diskFull, volume,
                                         {"old.png"});
        if (created != 0) return created;
        const int replaced = checkFailure([&] { replaceFile(volume / "old.png", large); }, Kind::diskFull, volume,
                                          {"old.png"});
        if (replaced != 0) return replaced;
        return contentsOf(volume / "old.png") == "old" ? 0 : 5;
    });
    if (result == unavailable) GTEST_SKIP() << "no private tmpfs here";
    EXPECT_EQ(result, 0);
}

TEST_F(UserFilesTest, AReadOnlyVolumeIsReported) {
    const fs::path volume = path("volume");
    fs::create_directory(volume);
    const int result = inChild([&] {
        if (!mountSmallVolume(volume, "size=64k")) return unavailable;
        if (::mount(nullptr, volume.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return unavailable;
        return checkFailure([&] { createNewFile(volume / "a.png", bytesOf("x")); }, Kind::readOnlyVolume, volume,
                            {});
    });
    if (result == unavailable) GTEST_SKIP() << "no private tmpfs here";
    EXPECT_EQ(result, 0);
}

TEST_F(UserFilesTest, AWriteCutShortByTheFileSizeLimitLeavesNothingBehind) {
    const Bytes large(256 * 1024, 0x5A);
    const int result = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return unavailable;
        return checkFailure([&] { createNewFile(path("a.png"), large); }, Kind::diskFull, root(), {});
    });
    if (result == unavailable) GTEST_SKIP() << "cannot limit file sizes here";
    EXPECT_EQ(result, 0);
}

struct NameCase {
    std::string name;
    std::size_t reserved;
    std::string safe;
};

TEST(SafeFileName, DropsSlashesControlCharactersAndBrokenUTF8AndCapsTheLength) {
    const std::string longName(300, 'a');
    const NameCase cases[] = {
        {"Screenshot 2025-03-04 at 09.15.00", 0, "Screenshot 2025-03-04 at 09.15.00"},
        {"a/b/../c", 0, "ab..c"},
        {std::string("nul\0here", 8), 0, "nulhere"},
        {"line\nbreak\ttab\x7F" "end", 0, "linebreaktabend"},
        {"c1\xC2\x85" "control", 0, "c1control"},
        {"bad\xFF\xC3utf8", 0, "badutf8"},
        {"caf\xC3\xA9", 0, "caf\xC3\xA9"},
        {longName, 0, std::string(255, 'a')},
        {longName, 8, std::string(247, 'a')},
        {"..", 0, ""},
        {"/", 0, ""},
        {"./.", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(safeFileName(c.name, c.reserved), c.safe) << c.name;
}

TEST(SafeFileName, CutsBetweenCharactersNeverInsideOne) {
    std::string name;
    for (int i = 0; i < 100; ++i) name += "\xE2\x82\xAC";  // €, three bytes each
    const std::string safe = safeFileName(name);
    EXPECT_EQ(safe.size(), 255u);
    const std::string cut = safeFileName(name, 1);
    EXPECT_EQ(cut.size(), 252u);
}

}  // namespace
}  // namespace pelmora::platform
