/*
 * Checks the folder helpers: the home folder, tilde expansion and shortening, the desktop and
 * pictures folders, and display names. Each test runs with HOME set to /home/ann, and the
 * user-dirs file in the test's configuration folder is deleted after each test. So desktop and
 * pictures fall back to folders under home unless a test writes that file.
 */
#include <fstream>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/desktop/DesktopTestSupport.h"
#include "platform/desktop/Folders.h"

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;

class FoldersTest : public ::testing::Test {
protected:
    // Sets HOME for the test's whole life and restores it when the fixture is destroyed.
    FoldersTest() : home_("HOME", "/home/ann") {}

    // The user-dirs file of the test's own configuration folder.
    static fs::path userDirsFile() { return fs::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs"; }
    // Removing the file makes the next test start with the fallbacks under home.
    void TearDown() override { fs::remove(userDirsFile()); }

private:
    testing::ScopedEnvironment home_;
};

TEST_F(FoldersTest, HomeIsTheEnvironmentsAbsoluteHome) {
    EXPECT_EQ(homeFolder(), "/home/ann");
    // Even when HOME is relative, the result is absolute; only that is checked here, not the exact
    // path.
    testing::ScopedEnvironment relative("HOME", "relative/home");
    EXPECT_TRUE(homeFolder().is_absolute());
}

TEST_F(FoldersTest, TildeExpandsToTheHomeFolder) {
    // Only a leading ~ or ~user expands. ~root becomes that user's home, and an unknown user, a ~
    // in the middle, and empty text stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"~", "/home/ann"},
        {"~/Pictures/Shots", "/home/ann/Pictures/Shots"},
        {"/srv/~/x", "/srv/~/x"},
        {"relative/~", "relative/~"},
        {"~root/notes", "/root/notes"},
        {"~no-such-user-here/x", "~no-such-user-here/x"},
        {"", ""},
    };
    for (const auto& [path, expanded] : cases) EXPECT_EQ(expandTilde(path), expanded) << path;
}

TEST_F(FoldersTest, HomeAtTheStartOfAPathIsShortenedToATilde) {
    // A trailing slash is dropped. Home must end on a path component, so /home/annie is not
    // shortened.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann", "~"},
        {"/home/ann/", "~"},
        {"/home/ann/Pictures", "~/Pictures"},
        {"/home/ann/Pictures/", "~/Pictures"},
        {"/home/annie/Pictures", "/home/annie/Pictures"},
        {"/srv/home/ann", "/srv/home/ann"},
    };
    for (const auto& [path, shortened] : cases) EXPECT_EQ(abbreviateWithTilde(path), shortened) << path;
}

TEST_F(FoldersTest, DesktopAndPicturesComeFromTheUserDirsFileElseTheHomeFolder) {
    EXPECT_EQ(desktopFolder(), "/home/ann/Desktop");
    EXPECT_EQ(picturesFolder(), "/home/ann/Pictures");
    // $HOME inside the file expands to the home folder, and an absolute path is used as written.
    std::ofstream(userDirsFile()) << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                     "XDG_PICTURES_DIR=\"/data/Bilder\"\n";
    EXPECT_EQ(desktopFolder(), "/home/ann/Schreibtisch");
    EXPECT_EQ(picturesFolder(), "/data/Bilder");
}

TEST_F(FoldersTest, DisplayNameIsTheLastComponentExceptForHomeAndRoot) {
    // Home is shown as Home and the root as /. A trailing slash does not change the last
    // component.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann/Desktop", "Desktop"},
        {"/home/ann/My Shots/", "My Shots"},
        {"/home/ann", "Home"},
        {"/home/ann/", "Home"},
        {"/", "/"},
        {"relative", "relative"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(folderDisplayName(path), name) << path;
}

}  // namespace
}  // namespace pelmora::platform
