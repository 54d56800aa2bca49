#include "platform/store/TestHost.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/store/Defaults.h"

namespace pelmora::platform {
namespace {

// The test main marks the process before any test runs.
TEST(TestHost, IsActiveInsideTheTestPrograms) { EXPECT_TRUE(TestHost::isActive()); }

TEST(TestHost, CanBeSwitchedOffAndOnAgain) {
    TestHost::set(false);
    EXPECT_FALSE(TestHost::isActive());
    TestHost::set(true);
    EXPECT_TRUE(TestHost::isActive());
}

// Every store a test opens by default lives in the test's own temporary folder.
TEST(TestHost, ConfigurationFolderIsATemporaryOneOfTheTestMain) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(configHome, nullptr);
    const std::filesystem::path folder(configHome);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    const char* home = std::getenv("HOME");
    if (home && *home) {
        EXPECT_NE(std::filesystem::weakly_canonical(folder),
                  std::filesystem::weakly_canonical(std::filesystem::path(home) / ".config"));
    }
    EXPECT_EQ(Defaults::folder(), folder / "pelmora");
    EXPECT_EQ(Defaults::standard().file(), folder / "pelmora" / "defaults.json");
}

}  // namespace
}  // namespace pelmora::platform
