/*
 * Checks the autostart login item and the quoting of its Exec argument. The item writes a desktop
 * entry into the folder it was given and judges itself enabled by parsing that entry. The fixture
 * points it at a folder under a temporary home that does not exist yet, so registering has to
 * create the folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/desktop/FileError.h"
#include "platform/desktop/LoginItem.h"

namespace pelmora::platform {
namespace {

class AutostartLoginItemTest : public ::testing::Test {
protected:
    // Creates the folder if needed and overwrites the item's file with the given text.
    void writeEntry(const std::string& text) {
        std::filesystem::create_directories(folder);
        std::ofstream(item.file()) << text;
    }

    QTemporaryDir home;
    std::filesystem::path folder = std::filesystem::path(home.path().toStdString()) / "config" / "autostart";
    AutostartLoginItem item{folder, "pelmora", "Pelmora", "/opt/pelmora/bin/pelmora"};
};

TEST_F(AutostartLoginItemTest, RegisteringCreatesTheFolderAndAnEnabledEntryThatStartsTheExecutable) {
    EXPECT_FALSE(item.isEnabled());
    item.registerItem();
    EXPECT_TRUE(item.isEnabled());

    std::ifstream in(item.file());
    // Reads the whole entry into one string.
    const std::string entry((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=/opt/pelmora/bin/pelmora\n"), std::string::npos);
    EXPECT_NE(entry.find("\nName=Pelmora\n"), std::string::npos);
}

TEST_F(AutostartLoginItemTest, RegisteringTwiceKeepsOneEnabledEntry) {
    item.registerItem();
    item.registerItem();
    EXPECT_TRUE(item.isEnabled());
    // Exactly one file is in the folder after two registrations.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(AutostartLoginItemTest, UnregisteringRemovesTheEntryAndAMissingEntryIsNoFailure) {
    item.registerItem();
    item.unregisterItem();
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(std::filesystem::exists(item.file()));
    // Unregistering again with no entry left does not throw.
    EXPECT_NO_THROW(item.unregisterItem());
}

TEST_F(AutostartLoginItemTest, AnEntryCountsOnlyWhenItParsesAndIsNotSwitchedOff) {
    struct Case {
        const char* entry;
        bool enabled;
    };
    // An entry counts only when its Desktop Entry group parses, has Exec, and neither Hidden=true
    // nor X-GNOME-Autostart-enabled=false switches it off. Comment lines and spaces around = are
    // allowed, and keys in other groups are ignored.
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=pelmora\n", true},
        {"# written by hand\n[Desktop Entry]\nExec = pelmora \n", true},
        {"[Desktop Entry]\nExec=pelmora\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=pelmora\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nType=Application\n", false},          // nothing to start
        {"[Other Group]\nExec=pelmora\n", false},                // not a desktop entry
        {"[Desktop Entry]\nthis line is not a key\n", false},    // does not parse
        {"", false},
        {"[Desktop Entry]\nExec=pelmora\n[Desktop Action x]\nHidden=true\n", true},  // other groups do not count
    };
    // Each case overwrites the file left by the previous one.
    for (const Case& c : cases) {
        writeEntry(c.entry);
        EXPECT_EQ(item.isEnabled(), c.enabled) << c.entry;
    }
}

TEST_F(AutostartLoginItemTest, APipeInPlaceOfTheEntryIsNoEntryAndIsNotWaitedOn) {
    std::filesystem::create_directories(folder);
    // An ordinary open of a pipe with no writer would block, so returning at all shows that
    // isEnabled does not wait on it.
    ASSERT_EQ(::mkfifo(item.file().c_str(), 0600), 0);
    EXPECT_FALSE(item.isEnabled());
}

TEST_F(AutostartLoginItemTest, AFolderThatCannotBeWrittenFailsWithAFileError) {
    // The check runs first, because root can write into read-only folders.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
    std::filesystem::create_directories(folder);
    // Read and search permissions only, so no entry can be created in the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(item.registerItem(), FileError);
    EXPECT_FALSE(item.isEnabled());
    // Write permission is given back so that the temporary home can be removed.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

TEST(DesktopExecArgument, QuotesReservedCharactersAndDoublesPercentSigns) {
    struct Case {
        const char* argument;
        const char* escaped;
    };
    // Plain arguments stay as they are, and % is always doubled. A space or a reserved character
    // makes the argument quoted, with $, " and ` escaped by a backslash inside the quotes. An
    // empty argument becomes an empty pair of quotes.
    const Case cases[] = {
        {"/usr/bin/pelmora", "/usr/bin/pelmora"},
        {"/home/ann/My Apps/pelmora", "\"/home/ann/My Apps/pelmora\""},
        {"/opt/100%/pelmora", "/opt/100%%/pelmora"},
        {"/opt/$HOME/pel\"mora", "\"/opt/\\$HOME/pel\\\"mora\""},
        {"/opt/a`b`/x", "\"/opt/a\\`b\\`/x\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(desktopExecArgument(c.argument), c.escaped) << c.argument;
}

}  // namespace
}  // namespace pelmora::platform
