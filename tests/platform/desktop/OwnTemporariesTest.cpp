#include "platform/desktop/OwnTemporaries.h"

#include <chrono>
#include <filesystem>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// Stamps the file open as `fd` as changed at `when`, as a volume with its own clock would.
void stamp(int fd, Clock::time_point when) {
    const auto since = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch());
    const timespec at{since.count(), 0};
    const timespec times[2] = {at, at};
    ASSERT_EQ(::futimens(fd, times), 0);
}

class OwnTemporariesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = ::open(root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder_, 0);
    }
    void TearDown() override { ::close(folder_); }

    fs::path root() const { return dir_.path().toStdString(); }
    bool exists(const std::string& name) const { return fs::exists(root() / name); }

    QTemporaryDir dir_;
    int folder_ = -1;
};

// A volume stamps files by its own clock, which may be far from this machine's: a network
// share, or a clock that jumped on resume. The age of what a write left there is read
// against the stamp of a file just made there, never against this machine's time.
TEST_F(OwnTemporariesTest, AgesAreReadOnTheVolumesOwnClock) {
    struct Case {
        const char* volume;
        std::chrono::minutes ahead;  // the volume's clock against this machine's
        std::chrono::minutes age;    // of the temporary, on the volume's clock
        bool removed;
    };
    const Case cases[] = {
        {"in step", 0min, 1min, false},
        {"in step", 0min, 10min, true},
        {"an hour behind", -60min, 1min, false},
        {"an hour behind", -60min, 10min, true},
        {"an hour ahead", 60min, 1min, false},
        {"an hour ahead", 60min, 10min, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.volume) + ", " + std::to_string(c.age.count()) + " min old");
        const Clock::time_point volumeNow = Clock::now() + c.ahead;
        // Open by nobody: a killed write's, or a live write's on a volume without locks.
        const OwnTemporary left = createOwnTemporary(folder_, 0600);
        ASSERT_GE(left.fd, 0);
        stamp(left.fd, volumeNow - c.age);
        ::close(left.fd);
        // The sweeping write's own temporary, just made.
        const OwnTemporary fresh = createOwnTemporary(folder_, 0600);
        ASSERT_GE(fresh.fd, 0);
        stamp(fresh.fd, volumeNow);

        removeLeftTemporaries(folder_, fresh.fd);
        EXPECT_EQ(!exists(left.name), c.removed);
        EXPECT_TRUE(exists(fresh.name));

        ::close(fresh.fd);
        fs::remove(root() / left.name);
        fs::remove(root() / fresh.name);
    }
}

// However old it looks, a temporary that a write holds stays.
TEST_F(OwnTemporariesTest, ATemporaryAWriteHoldsIsNeverTaken) {
    const OwnTemporary held = createOwnTemporary(folder_, 0600);
    ASSERT_GE(held.fd, 0);
    stamp(held.fd, Clock::now() - 24h);
    const OwnTemporary fresh = createOwnTemporary(folder_, 0600);
    ASSERT_GE(fresh.fd, 0);
    removeLeftTemporaries(folder_, fresh.fd);
    EXPECT_TRUE(exists(held.name));
    ::close(held.fd);
    removeLeftTemporaries(folder_, fresh.fd);
    EXPECT_FALSE(exists(held.name));
    ::close(fresh.fd);
}

}  // namespace
}  // namespace pelmora::platform
