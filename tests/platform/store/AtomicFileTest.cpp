#include "platform/store/AtomicFile.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> result;
    for (const auto& entry : fs::directory_iterator(folder)) result.insert(entry.path().filename().string());
    return result;
}

class AtomicFileTest : public testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path folder = fs::path(temporary.path().toStdString());
};

TEST_F(AtomicFileTest, MakesMissingFoldersAndLeavesOnlyTheFile) {
    const fs::path file = folder / "a" / "b" / "doc.json";
    ASSERT_TRUE(writeFileAtomically(file, std::string("one\0two", 7)));
    EXPECT_EQ(contents(file), std::string("one\0two", 7));
    EXPECT_EQ(names(file.parent_path()), std::set<std::string>{"doc.json"});
}

// A rename puts a new file in place: a hard link to the old one keeps the old bytes whole,
// which an in-place rewrite would have changed.
TEST_F(AtomicFileTest, ReplacesAnExistingFileByANewOne) {
    const fs::path file = folder / "doc.json";
    const std::string old(100000, 'x');
    ASSERT_TRUE(writeFileAtomically(file, old));
    fs::create_hard_link(file, folder / "old-link");

    ASSERT_TRUE(writeFileAtomically(file, "short"));
    EXPECT_EQ(contents(file), "short");
    EXPECT_EQ(contents(folder / "old-link"), old);
    EXPECT_EQ(names(folder), (std::set<std::string>{"doc.json", "old-link"}));
}

TEST_F(AtomicFileTest, NewFileIsPrivateToItsOwner) {
    const fs::path file = folder / "doc.json";
    ASSERT_TRUE(writeFileAtomically(file, "{}"));
    const auto permissions = fs::status(file).permissions();
    EXPECT_EQ(permissions & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(AtomicFileTest, FailureLeavesWhatWasThereAndNoTemporaryFile) {
    // A folder in the target's place cannot be renamed over.
    const fs::path target = folder / "doc.json";
    fs::create_directory(target);
    std::ofstream(target / "inner") << "kept";
    EXPECT_FALSE(writeFileAtomically(target, "new"));
    EXPECT_EQ(contents(target / "inner"), "kept");
    EXPECT_EQ(names(folder), std::set<std::string>{"doc.json"});

    // A file where the folder should be.
    std::ofstream(folder / "plain") << "file";
    EXPECT_FALSE(writeFileAtomically(folder / "plain" / "doc.json", "new"));
    EXPECT_EQ(contents(folder / "plain"), "file");
}

// Writers of one document while another process's start-up keeps clearing its stale
// temporaries: a temporary being written is never taken, so every write lands.
TEST_F(AtomicFileTest, AClearingOfStaleTemporariesNeverTakesALiveOne) {
    const fs::path file = folder / "doc.json";
    constexpr int writers = 4;
    constexpr int writesEach = 150;
    std::atomic<int> failures{0};
    std::atomic<bool> writing{true};
    std::thread clearing([&] {
        while (writing) removeStaleTemporaries(file);
    });
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer) {
        threads.emplace_back([&] {
            for (int write = 0; write < writesEach; ++write) {
                if (!writeFileAtomically(file, "{}")) ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    writing = false;
    clearing.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(names(folder), std::set<std::string>{"doc.json"});
}

}  // namespace
}  // namespace pelmora::platform
