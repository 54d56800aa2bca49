/*
 * Tests replaceFile, createNewFile and safeFileName, each test in a fresh QTemporaryDir. A test
 * writes through the calls, then checks the file's bytes, the folder's full listing and the
 * FileError kind that failureOf catches. Cases that need dropped privileges, file size limits or a
 * private mount run in a spawned child program through inChild, and are skipped when it exits with
 * 77. Other tests use support helpers to plant left temporaries, record the steps a write takes in
 * the folder, or skew the folder's timestamps, and check that a write's sweep removes only stale
 * temporaries of its own.
 */
#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/desktop/FileError.h"
#include "platform/desktop/OwnTemporaries.h"
#include "platform/desktop/UserFiles.h"
#include "support/LeftTemporaries.h"
#include "support/TemporarySteps.h"

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Kind = FileError::Kind;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Binary mode, so the bytes compare exactly with what was written.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    // Only bare names are kept, hidden temporaries included, so comparing with {"a.png"} proves
    // that nothing else was left in the folder.
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The kind of FileError that `write` throws; none when it succeeds.
template <class Write>
std::optional<Kind> failureOf(Write write) {
    // Every FileError caught here must also carry a non-empty message.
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

    // Removed when the fixture ends, so each test starts from an empty folder.
    QTemporaryDir folder;
};

TEST_F(UserFilesTest, ReplaceWritesANewFileAndReplacesAnOldOneWhole) {
    replaceFile(path("a.png"), bytesOf("first"));
    EXPECT_EQ(contentsOf(path("a.png")), "first");
    replaceFile(path("a.png"), bytesOf("2nd"));
    EXPECT_EQ(contentsOf(path("a.png")), "2nd");
    // Only a.png is listed, so the replace left no temporary beside it.
    EXPECT_EQ(namesIn(root()), std::set<std::string>{"a.png"});
}

TEST_F(UserFilesTest, NewFilesGetTheUsualPermissionsNotPrivateOnes) {
    // The umask is fixed so the expected mode is known: 0666 masked by 022 gives 0644 (rw-r--r--),
    // not an owner-only 0600. It is restored before any check runs.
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
    // One link points at an existing file and one at nothing; both must count as taken names.
    fs::create_symlink(victim, path("a.png"));
    fs::create_symlink(path("nowhere"), path("dangling.png"));
    EXPECT_EQ(failureOf([&] { createNewFile(path("a.png"), bytesOf("evil")); }), Kind::alreadyExists);
    EXPECT_EQ(failureOf([&] { createNewFile(path("dangling.png"), bytesOf("evil")); }), Kind::alreadyExists);
    EXPECT_EQ(contentsOf(victim), "keep");
    // The dangling link's target was never created, so the create did not follow the link.
    EXPECT_FALSE(fs::exists(path("nowhere")));
}

TEST_F(UserFilesTest, ReplaceSwapsASymlinkForTheFileInsteadOfWritingThroughIt) {
    const fs::path victim = path("victim.txt");
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, path("a.png"));
    // The rename replaces the link entry itself, so the victim keeps its bytes and a.png becomes a
    // plain file.
    replaceFile(path("a.png"), bytesOf("new"));
    EXPECT_FALSE(fs::is_symlink(path("a.png")));
    EXPECT_EQ(contentsOf(path("a.png")), "new");
    EXPECT_EQ(contentsOf(victim), "keep");
}

TEST_F(UserFilesTest, AFolderAtTheNameIsNeitherReplacedNorEntered) {
    fs::create_directory(path("a.png"));
    // The same folder gives different kinds: replace reports isFolder, while create reports
    // alreadyExists.
    EXPECT_EQ(failureOf([&] { replaceFile(path("a.png"), bytesOf("x")); }), Kind::isFolder);
    EXPECT_EQ(failureOf([&] { createNewFile(path("a.png"), bytesOf("x")); }), Kind::alreadyExists);
    EXPECT_TRUE(fs::is_directory(path("a.png")));
    EXPECT_EQ(namesIn(root()), std::set<std::string>{"a.png"});
}

TEST_F(UserFilesTest, AVanishedFolderIsReportedAndNeverMade) {
    const fs::path gone = path("gone");
    fs::create_directory(gone);
    // Created and then removed, so the parent is simply missing when the writes run.
    fs::remove(gone);
    EXPECT_EQ(failureOf([&] { createNewFile(gone / "a.png", bytesOf("x")); }), Kind::folderMissing);
    EXPECT_EQ(failureOf([&] { replaceFile(gone / "a.png", bytesOf("x")); }), Kind::folderMissing);
    // Neither call creates a missing parent.
    EXPECT_FALSE(fs::exists(gone));
}

TEST_F(UserFilesTest, AFileInPlaceOfTheFolderIsReported) {
    std::ofstream(path("plain")) << "x";
    // The parent path names a regular file, which must be reported as notAFolder.
    EXPECT_EQ(failureOf([&] { replaceFile(path("plain") / "a.png", bytesOf("x")); }), Kind::notAFolder);
}

TEST_F(UserFilesTest, NamesThatCannotBeFileNamesAreRefused) {
    // root() / "" ends in a separator and has an empty file name, ".." names no file, and 256
    // bytes is one more than the 255 that safeFileName caps names at.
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
        // The message quotes the file name and only the last component of the folder in curly
        // quotes, while code() keeps the errno.
        EXPECT_EQ(std::string(error.what()),
                  "A file named \u201Ca.png\u201D already exists in \u201C" + folderName + "\u201D.");
        EXPECT_EQ(error.code(), EEXIST);
    }
}

// A write into a folder removes the temporaries that killed writes of ours left there, and
// nothing else: not a fresh one, one a write holds, nor a file that only looks like ours.
TEST_F(UserFilesTest, AWriteRemovesOnlyOurOwnLeftTemporariesFromItsFolder) {
    // Each kind of write runs in its own subfolder, so the sweep of one never sees the other's
    // planted files.
    const std::pair<const char*, std::function<void(const fs::path&)>> writes[] = {
        {"replace", [](const fs::path& file) { replaceFile(file, bytesOf("new")); }},
        {"create", [](const fs::path& file) { createNewFile(file, bytesOf("new")); }},
    };
    for (const auto& [name, write] : writes) {
        const fs::path folder = path(name);
        fs::create_directory(folder);
        // The helper plants temporaries in the folder, and kept() names the ones that must
        // survive, plus a.png. linked.png must still read "left" after the sweep.
        const testing_support::LeftTemporaries left(folder);
        write(folder / "a.png");
        EXPECT_EQ(left.names(), left.kept({"a.png"})) << name;
        EXPECT_EQ(contentsOf(folder / "a.png"), "new") << name;
        EXPECT_EQ(contentsOf(folder / "linked.png"), "left") << name;
    }
}

// What a write killed before its rename leaves is recognised as ours by the next write.
TEST_F(UserFilesTest, TheTemporaryOfAKilledWriteIsRemovedByTheNextWrite) {
    // createOwnTemporary takes a folder descriptor and a mode. Closing both descriptors without
    // renaming leaves exactly what a killed write would leave.
    const int folder = ::open(root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const OwnTemporary killed = createOwnTemporary(folder, 0666);
    ::close(folder);
    ASSERT_GE(killed.fd, 0);
    ::close(killed.fd);
    // Backdated an hour, so the temporary is not a fresh one that a sweep has to spare.
    fs::last_write_time(path(killed.name), fs::file_time_type::clock::now() - std::chrono::hours(1));
    replaceFile(path("a.png"), bytesOf("new"));
    // Only a.png remains, so the next write recognised the killed write's temporary and removed
    // it.
    EXPECT_EQ(namesIn(root()), std::set<std::string>{"a.png"});
}

// A write keeps its temporary open, and so locked against the sweeps of other writes, until
// the temporary has taken the file's name.
TEST_F(UserFilesTest, AWriteHoldsItsTemporaryUntilAfterItsRename) {
    const std::pair<const char*, std::function<void(const fs::path&)>> writes[] = {
        {"replace", [](const fs::path& file) { replaceFile(file, bytesOf("new")); }},
        {"create", [](const fs::path& file) { createNewFile(file, bytesOf("new")); }},
    };
    for (const auto& [name, write] : writes) {
        // Records what happens in root while the write runs.
        testing_support::TemporarySteps steps(root());
        ASSERT_TRUE(steps.isWatching());
        const std::string file = std::string(name) + ".png";
        // Expected order: the temporary is renamed to the file's name and only then closed, so it
        // stays held through the rename.
        write(path(file));
        EXPECT_EQ(steps.steps(), (std::vector<std::string>{"moved from <temporary>", "moved to " + file,
                                                           "closed " + file}))
            << name;
    }
}

// Writers saving into one folder on a volume whose clock runs an hour behind this
// machine's, so that every temporary looks long left behind: no write takes another's.
TEST_F(UserFilesTest, WritersIntoOneFolderOnASkewedVolumeLoseNoSave) {
    // 4 writers × 100 saves gives 400 distinct files. Even writers create and odd ones replace,
    // and each file holds its own name, so a mixed-up save shows.
    constexpr int writers = 4;
    constexpr int savesEach = 100;
    std::atomic<int> failures{0};
    {
        // The skew lasts only for this scope, so it ends before the checks below.
        const testing_support::SkewedStamps skewed(root(), std::chrono::hours(1));
        std::vector<std::thread> threads;
        for (int writer = 0; writer < writers; ++writer) {
            threads.emplace_back([&, writer] {
                for (int save = 0; save < savesEach; ++save) {
                    const fs::path file = path(std::to_string(writer) + "-" + std::to_string(save) + ".png");
                    try {
                        if (writer % 2 == 0) createNewFile(file, bytesOf(file.filename().string()));
                        else replaceFile(file, bytesOf(file.filename().string()));
                    } catch (const FileError&) {
                        ++failures;
                    }
                }
            });
        }
        for (auto& thread : threads) thread.join();
    }
    EXPECT_EQ(failures, 0);
    const std::set<std::string> names = namesIn(root());
    // Exactly 400 names means no save was lost and no temporary was left.
    EXPECT_EQ(names.size(), std::size_t(writers * savesEach));
    for (const auto& name : names) EXPECT_EQ(contentsOf(path(name)), name);
}

// Runs one case of the user-files child program (see tests/support/UserFilesChild.cpp) on
// `folder` in a process of its own, which may drop privileges, set limits or mount a file
// system without touching this one; spawned rather than forked, since this process has
// threads. Its exit code is returned: 0 when the write failed as it should.
int inChild(const char* scenario, const fs::path& folder) {
    const std::string program = PELMORA_USER_FILES_CHILD;
    const std::string where = folder.string();
    std::vector<char*> arguments{const_cast<char*>(program.c_str()), const_cast<char*>(scenario),
                                 const_cast<char*>(where.c_str()), nullptr};
    pid_t child = 0;
    // 126 means the child could not be spawned.
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) return 126;
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // Any end other than a normal exit, such as a signal, reads as 128.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// Exit code of a child that could not set up its scenario; the test is skipped then.
constexpr int unavailable = 77;

TEST_F(UserFilesTest, AReadOnlyFolderIsReportedAndLeftAsItWas) {
    std::ofstream(path("old.png")) << "old";
    // The folder becomes read-and-enter only for everyone. Its permissions are restored right
    // after the child, before any skip, so QTemporaryDir can still remove it.
    fs::permissions(root(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const int result = inChild("read-only-folder", root());
    fs::permissions(root(), fs::perms::owner_all);
    if (result == unavailable) GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(contentsOf(path("old.png")), "old");
}

TEST_F(UserFilesTest, ADiskThatFillsMidWriteLeavesNoFileAndKeepsTheOldOne) {
    const fs::path volume = path("volume");
    fs::create_directory(volume);
    // A subfolder is handed over so that the child can mount its own volume there.
    const int result = inChild("full-volume", volume);
    if (result == unavailable) GTEST_SKIP() << "no private tmpfs here";
    EXPECT_EQ(result, 0);
}

TEST_F(UserFilesTest, AReadOnlyVolumeIsReported) {
    const fs::path volume = path("volume");
    fs::create_directory(volume);
    const int result = inChild("read-only-volume", volume);
    if (result == unavailable) GTEST_SKIP() << "no private tmpfs here";
    EXPECT_EQ(result, 0);
}

TEST_F(UserFilesTest, AWriteCutShortByTheFileSizeLimitLeavesNothingBehind) {
    // The child runs on root() itself, since the limit applies to the process, not the folder.
    const int result = inChild("size-limit", root());
    if (result == unavailable) GTEST_SKIP() << "cannot limit file sizes here";
    EXPECT_EQ(result, 0);
}

struct NameCase {
    std::string name;
    // Bytes to keep free below the name cap: with 8 reserved, 255 becomes 247.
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
    // The input name is printed with any failure.
    for (const auto& c : cases) EXPECT_EQ(safeFileName(c.name, c.reserved), c.safe) << c.name;
}

TEST(SafeFileName, CutsBetweenCharactersNeverInsideOne) {
    std::string name;
    // 100 euro signs make 300 bytes. 255 holds exactly 85 of them; with 1 reserved the cap is 254,
    // which falls inside a character, so the cut goes back to 84 characters, 252 bytes.
    for (int i = 0; i < 100; ++i) name += "\xE2\x82\xAC";  // €, three bytes each
    const std::string safe = safeFileName(name);
    EXPECT_EQ(safe.size(), 255u);
    const std::string cut = safeFileName(name, 1);
    EXPECT_EQ(cut.size(), 252u);
}

}  // namespace
}  // namespace pelmora::platform
