/*
 * Tests how ScreenCaptureDomain finds the desktop and pictures folders and reads its settings. The
 * fixture points the domain at a home and a config folder inside a temporary directory.
 * writeUserDirs overwrites user-dirs.dirs there before each lookup, and picturesFolder and
 * desktopFolder read that file again on every call. location and target come from the domain's own
 * JSON file through a read-only store. expandingTilde and abbreviatingTilde map between "~" and
 * the domain's home.
 */
#include "platform/desktop/ScreenCaptureDomain.h"

#include <fstream>
#include <optional>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/store/Defaults.h"

namespace pelmora::platform {
namespace {

// The domain is built from paths under the temporary directory, so it never touches the real home
// or config.
class ScreenCaptureDomainTest : public ::testing::Test {
protected:
    // Without a valid temporary directory every path below would be meaningless, so setup stops
    // here.
    void SetUp() override { ASSERT_TRUE(temporary.isValid()); }

    // Each call truncates the file, so a case sees only the lines it wrote.
    void writeUserDirs(const std::string& text) {
        std::filesystem::create_directories(domain.configHome);
        std::ofstream(domain.configHome / "user-dirs.dirs") << text;
    }

    QTemporaryDir temporary;
    std::filesystem::path root = temporary.path().toStdString();
    ScreenCaptureDomain domain{root / "home", root / "config"};
};

TEST_F(ScreenCaptureDomainTest, UserDirectoriesAreReadAsTheDesktopReadsThem) {
    struct Case {
        const char* line;
        std::optional<std::filesystem::path> pictures;
    };
    const auto home = domain.home;
    // Per the cases, a value must be quoted and either absolute or begin with $HOME followed by a
    // slash or the end of the quotes. Spaces around the line and the equals sign are allowed,
    // escaped quotes are unescaped, and comment lines or other keys leave the folder unknown.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"", home / "Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/My Pictures\"", home / "My Pictures"},
        {"  XDG_PICTURES_DIR = \"/srv/pictures\"", std::filesystem::path("/srv/pictures")},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder \\\"neu\\\"\"", home / "Bilder \"neu\""},
        {"XDG_PICTURES_DIR=\"$HOME\"", home},
        {"XDG_PICTURES_DIR=\"relative/Pictures\"", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOMEPictures\"", std::nullopt},
        {"XDG_PICTURES_DIR=$HOME/Pictures", std::nullopt},
        {"# XDG_PICTURES_DIR=\"$HOME/Pictures\"", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"", std::nullopt},
    };
    for (const Case& c : cases) {
        writeUserDirs(std::string(c.line) + "\n");
        EXPECT_EQ(domain.picturesFolder(), c.pictures) << c.line;
    }
}

// The pictures key appears twice, and the second value is the one read; the desktop line between
// them is read as well.
TEST_F(ScreenCaptureDomainTest, ALaterLineNamingTheSameFolderWins) {
    writeUserDirs("XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                  "XDG_PICTURES_DIR=\"$HOME/New\"\n");
    EXPECT_EQ(domain.picturesFolder(), domain.home / "New");
    EXPECT_EQ(domain.desktopFolder(), domain.home / "Schreibtisch");
}

// With no user-dirs file, the desktop falls back to Desktop under home, while pictures has no
// fallback.
TEST_F(ScreenCaptureDomainTest, WithoutUserDirectoriesTheDesktopIsInTheHomeFolderAndPicturesAreUnknown) {
    EXPECT_EQ(domain.desktopFolder(), domain.home / "Desktop");
    EXPECT_EQ(domain.picturesFolder(), std::nullopt);
}

// A pipe in place of the file must be passed over without waiting for a writer.
TEST_F(ScreenCaptureDomainTest, APipeOrAHugeFileInPlaceOfTheUserDirectoriesIsPassedOver) {
    std::filesystem::create_directories(domain.configHome);
    ASSERT_EQ(::mkfifo((domain.configHome / "user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(domain.picturesFolder(), std::nullopt);
    EXPECT_EQ(domain.desktopFolder(), domain.home / "Desktop");

    std::filesystem::remove(domain.configHome / "user-dirs.dirs");
    // The first line is valid, but 100 KiB of padding makes the whole file be ignored, so no
    // folder is found.
    writeUserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n" + std::string(100 * 1024, '#'));
    EXPECT_EQ(domain.picturesFolder(), std::nullopt);
}

// Absent file means absent values; once it exists both strings are read, and "~/Shots" is returned
// as written, not expanded.
TEST_F(ScreenCaptureDomainTest, LocationAndTargetAreReadFromTheDomainsOwnFileAndNeverWritten) {
    EXPECT_EQ(domain.location(), std::nullopt);
    EXPECT_EQ(domain.target(), std::nullopt);

    std::filesystem::create_directories(domain.file().parent_path());
    std::ofstream(domain.file()) << R"({"location": "~/Shots", "target": "clipboard"})";
    EXPECT_EQ(domain.location(), "~/Shots");
    EXPECT_EQ(domain.target(), "clipboard");

    // The store opens read-only, refuses the set and leaves the file's value in place.
    auto store = domain.open();
    EXPECT_TRUE(store->isReadOnly());
    EXPECT_FALSE(store->set("location", std::string("/elsewhere")));
    EXPECT_EQ(domain.location(), "~/Shots");
}

TEST_F(ScreenCaptureDomainTest, AValueOfAnotherTypeReadsAsAbsent) {
    std::filesystem::create_directories(domain.file().parent_path());
    // A number and an array, in place of strings, read as absent rather than as text.
    std::ofstream(domain.file()) << R"({"location": 7, "target": ["file"]})";
    EXPECT_EQ(domain.location(), std::nullopt);
    EXPECT_EQ(domain.target(), std::nullopt);
}

// Only a leading "~" alone or "~/" expands; "~other" is not looked up as another user.
// Abbreviating needs home as a whole leading component, so home followed directly by "Other" stays
// as it is.
TEST_F(ScreenCaptureDomainTest, TildesExpandAndAbbreviateOnlyAtTheStart) {
    const auto home = domain.home;
    EXPECT_EQ(domain.expandingTilde("~"), home);
    EXPECT_EQ(domain.expandingTilde("~/Shots"), home / "Shots");
    EXPECT_EQ(domain.expandingTilde("~other/Shots"), std::filesystem::path("~other/Shots"));
    EXPECT_EQ(domain.expandingTilde("/srv/~/Shots"), std::filesystem::path("/srv/~/Shots"));

    EXPECT_EQ(domain.abbreviatingTilde(home / "Desktop"), "~/Desktop");
    EXPECT_EQ(domain.abbreviatingTilde(home), "~");
    EXPECT_EQ(domain.abbreviatingTilde(home.string() + "Other/Desktop"), home.string() + "Other/Desktop");
    EXPECT_EQ(domain.abbreviatingTilde("/srv/shots"), "/srv/shots");
}

// The current domain's file sits under domains in the Defaults folder.
TEST(ScreenCaptureDomainCurrentTest, TheSessionsDomainLivesInTheConfigurationFolder) {
    const auto domain = ScreenCaptureDomain::current();
    EXPECT_EQ(domain.file(), Defaults::folder() / "domains" / "screencapture.json");
    EXPECT_TRUE(domain.home.is_absolute());
}

}  // namespace
}  // namespace pelmora::platform
