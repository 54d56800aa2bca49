#include "intake/ScreenshotWatcher.h"

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "intake/IntakeFixtures.h"
#include "platform/desktop/DesktopTestSupport.h"
#include "platform/desktop/ScreenCaptureDomain.h"

namespace pelmora {
namespace {

using platform::ScreenCaptureDomain;
using namespace std::chrono_literals;

// The folder's candidates; a test folder can always be listed.
std::vector<ScreenshotWatcher::Candidate> listed(const std::filesystem::path& folder) {
    return ScreenshotWatcher::candidates(folder).value_or(std::vector<ScreenshotWatcher::Candidate>{});
}

class ScreenshotFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temporary.isValid()); }

    void setLocation(const std::string& location) {
        std::filesystem::create_directories(domain.file().parent_path());
        std::ofstream(domain.file()) << "{\"location\": \"" << location << "\"}";
    }
    void setPictures(const std::filesystem::path& folder) {
        std::filesystem::create_directories(domain.configHome);
        std::ofstream(domain.configHome / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << folder.string() << "\"\n";
    }

    QTemporaryDir temporary;
    std::filesystem::path root = temporary.path().toStdString();
    ScreenCaptureDomain domain{root / "home", root / "config"};
};

TEST_F(ScreenshotFolderTest, ATildeLocationNamingAFolderIsThatFolderUnresolved) {
    std::filesystem::create_directories(domain.home / "Shots");
    setLocation("~/Shots");
    EXPECT_EQ(ScreenshotWatcher::screenshotFolder(domain), domain.home / "Shots");

    std::filesystem::create_directory_symlink(domain.home / "Shots", domain.home / "Link");
    setLocation("~/Link");
    EXPECT_EQ(ScreenshotWatcher::screenshotFolder(domain), domain.home / "Link");
}

TEST_F(ScreenshotFolderTest, WithoutAUsableLocationTheFirstFolderThatExistsOfScreenshotsDesktopAndPicturesIsTaken) {
    std::filesystem::create_directories(domain.home);
    std::ofstream(domain.home / "plain") << "not a folder";
    const auto pictures = root / "pictures";
    const auto screenshots = pictures / "Screenshots";
    const auto desktop = domain.home / "Desktop";

    struct Case {
        std::optional<std::string> location;
        std::vector<std::filesystem::path> folders;   // made beforehand
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {std::nullopt, {screenshots, desktop}, screenshots},
        {"", {screenshots}, screenshots},
        {"~/missing", {screenshots}, screenshots},
        {"~/plain", {screenshots, desktop}, screenshots},
        {"~/missing", {pictures, desktop}, desktop},
        {std::nullopt, {desktop}, desktop},
        {std::nullopt, {pictures}, pictures},
        // Nothing there: the pictures folder, for its user to make.
        {std::nullopt, {}, pictures},
    };
    setPictures(pictures);
    for (const Case& c : cases) {
        std::filesystem::remove(domain.file());
        if (c.location) setLocation(*c.location);
        std::filesystem::remove_all(pictures);
        std::filesystem::remove_all(desktop);
        for (const auto& folder : c.folders) std::filesystem::create_directories(folder);
        EXPECT_EQ(ScreenshotWatcher::screenshotFolder(domain), c.expected)
            << c.location.value_or("(none)") << ", " << c.folders.size() << " folders";
    }
    EXPECT_FALSE(std::filesystem::exists(pictures));   // asking makes nothing
}

TEST_F(ScreenshotFolderTest, WithoutNamedPicturesThePicturesFolderIsTheOneInTheHomeFolder) {
    std::filesystem::create_directories(domain.home / "Desktop");
    std::filesystem::create_directories(domain.home / "Pictures" / "Screenshots");
    EXPECT_EQ(ScreenshotWatcher::screenshotFolder(domain), domain.home / "Pictures" / "Screenshots");
    std::filesystem::remove_all(domain.home / "Pictures");
    EXPECT_EQ(ScreenshotWatcher::screenshotFolder(domain), domain.home / "Desktop");
    std::filesystem::remove_all(domain.home / "Desktop");
    EXPECT_EQ(ScreenshotWatcher::screenshotFolder(domain), domain.home / "Pictures");
}

TEST_F(ScreenshotFolderTest, TheSessionsFolderIsMadeWhenItIsTheMissingPicturesFolderAndNothingElseIsEverMade) {
    std::filesystem::create_directories(domain.home);
    platform::testing::ScopedEnvironment home("HOME", domain.home.string());
    platform::testing::ScopedEnvironment config("XDG_CONFIG_HOME", domain.configHome.string());
    const auto pictures = domain.home / "Pictures";

    EXPECT_EQ(ScreenshotWatcher::screenshotFolder(), pictures);
    EXPECT_TRUE(std::filesystem::is_directory(pictures));

    // A file in its place, or a missing location, is left as it is.
    std::filesystem::remove(pictures);
    std::ofstream(pictures) << "not a folder";
    setLocation("~/missing");
    EXPECT_EQ(ScreenshotWatcher::screenshotFolder(), pictures);
    EXPECT_TRUE(std::filesystem::is_regular_file(pictures));
    EXPECT_FALSE(std::filesystem::exists(domain.home / "missing"));
}

TEST(ScreenshotWatcherDestinationTest, EveryTargetHasItsPlaceName) {
    struct Case {
        std::optional<std::string> target;
        std::optional<std::string> place;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},   {"", std::nullopt},        {"file", std::nullopt},
        {"clipboard", "the clipboard"}, {"mail", "Mail"},          {"messages", "Messages"},
        {"preview", "Preview"},         {"Messages", "another app"}, {"printer", "another app"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenshotWatcher::destinationName(c.target), c.place) << c.target.value_or("(none)");
    }
}

TEST_F(ScreenshotFolderTest, TheCaptureDestinationComesFromTheDomainsTarget) {
    EXPECT_EQ(ScreenshotWatcher::captureDestination(domain), std::nullopt);
    std::filesystem::create_directories(domain.file().parent_path());
    std::ofstream(domain.file()) << R"({"target": "clipboard"})";
    EXPECT_EQ(ScreenshotWatcher::captureDestination(domain), "the clipboard");
}

TEST_F(ScreenshotFolderTest, TheUnreadableTextNamesTheFolderFromHomeAndHintsAtPermissions) {
    EXPECT_EQ(ScreenshotWatcher::unreadableMessage(domain.home / "Desktop", domain),
              "Pelmora can't read ~/Desktop, so it can't see new screenshots. "
              "Check that the folder exists and that you have permission to read it.");
    EXPECT_EQ(ScreenshotWatcher::unreadableMessage("/srv/shots", domain),
              "Pelmora can't read /srv/shots, so it can't see new screenshots. "
              "Check that the folder exists and that you have permission to read it.");
}

class ScreenshotCandidatesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temporary.isValid()); }

    void write(const std::string& name) { std::ofstream(folder / name) << "pixels"; }

    std::set<std::string> candidateNames() {
        std::set<std::string> names;
        for (const auto& candidate : listed(folder)) names.insert(candidate.name);
        return names;
    }

    QTemporaryDir temporary;
    std::filesystem::path folder = temporary.path().toStdString();
};

TEST_F(ScreenshotCandidatesTest, OnlyVisibleRegularImageFilesOfTheFolderItselfAreCandidates) {
    for (const char* name : {"a.png", "b.PNG", "c.jpg", "d.JPEG", "e.heic", "f.TIFF", "g.tif", "h.gif", ".i.png",
                             "png", "j.png.txt"}) {
        write(name);
    }
    std::filesystem::create_directories(folder / "inner");
    std::ofstream(folder / "inner" / "k.png") << "pixels";
    std::filesystem::create_directories(folder / "folder.png");
    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", folder / "device.png");

    EXPECT_EQ(candidateNames(), (std::set<std::string>{"a.png", "b.PNG", "c.jpg", "d.JPEG", "e.heic", "f.TIFF"}));
}

TEST_F(ScreenshotCandidatesTest, LinksAreFollowedAndABrokenOrLoopingLinkIsACandidateWithoutADate) {
    write("target.png");
    std::filesystem::create_symlink(folder / "target.png", folder / "link.png");
    std::filesystem::create_symlink(folder / "loop.png", folder / "loop.png");
    std::filesystem::create_symlink(folder / "missing", folder / "broken.png");

    for (const auto& candidate : listed(folder)) {
        EXPECT_EQ(candidate.modified.has_value(), candidate.name == "target.png" || candidate.name == "link.png")
            << candidate.name;
        EXPECT_EQ(candidate.file, folder / candidate.name);
    }
    EXPECT_EQ(candidateNames(), (std::set<std::string>{"target.png", "link.png", "loop.png", "broken.png"}));
}

TEST_F(ScreenshotCandidatesTest, AFolderThatCannotBeListedHasNoCandidateList) {
    write("plain.png");
    EXPECT_EQ(ScreenshotWatcher::candidates(folder / "missing"), std::nullopt);
    EXPECT_EQ(ScreenshotWatcher::candidates(folder / "plain.png"), std::nullopt);
}

TEST_F(ScreenshotCandidatesTest, RecentMeansModifiedLessThanFifteenSecondsBeforeNowOrLater) {
    const auto file = folder / "shot.png";
    write("shot.png");
    const auto now = std::chrono::system_clock::now();
    struct Case {
        std::chrono::milliseconds age;
        bool recent;
    };
    for (const Case& c : {Case{0ms, true}, Case{14900ms, true}, Case{15000ms, false}, Case{20000ms, false},
                          Case{-60000ms, true}}) {
        const auto modified = std::chrono::duration_cast<std::chrono::nanoseconds>((now - c.age).time_since_epoch());
        const timespec times[2] = {{0, UTIME_OMIT}, {modified.count() / 1'000'000'000, modified.count() % 1'000'000'000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        EXPECT_EQ(ScreenshotWatcher::isRecent(file, now), c.recent) << c.age.count();
    }
    EXPECT_FALSE(ScreenshotWatcher::isRecent(folder / "missing.png", now));

    // Dates at the far ends of what a file system keeps.
    struct Extreme {
        time_t seconds;
        bool recent;
    };
    for (const Extreme& e : {Extreme{0, false}, Extreme{-2'000'000'000, false}, Extreme{13'569'465'600, true}}) {
        const timespec times[2] = {{0, UTIME_OMIT}, {e.seconds, 0}};
        if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) continue;
        EXPECT_EQ(ScreenshotWatcher::isRecent(file, now), e.recent) << e.seconds;
    }
}

TEST_F(ScreenshotCandidatesTest, SettlingStopsAtTheFirstRepeatedSizeAboveZeroOfAFileThatEndsWhole) {
    const auto png = testing::pngOf(20, 10);
    const std::string whole(png.begin(), png.end());
    struct Case {
        const char* what;
        std::optional<std::string> bytes;   // none: no file
        int pauses;
        bool settled;
    };
    const Case cases[] = {
        {"some bytes", "pixels", 1, true},   // two reads, one pause
        {"a whole PNG", whole, 1, true},
        {"a whole PNG and a little slack", whole + std::string(16, '\0'), 1, true},
        // Never settles: twelve reads, each followed by a pause.
        {"an empty file", "", 12, false},
        {"no file", std::nullopt, 12, false},
        {"a PNG without its end", whole.substr(0, whole.size() - 12), 12, false},
        {"half a PNG", whole.substr(0, whole.size() / 2), 12, false},
    };
    for (const Case& c : cases) {
        const auto file = folder / "shot.png";
        std::filesystem::remove(file);
        if (c.bytes) std::ofstream(file, std::ios::binary) << *c.bytes;
        int pauses = 0;
        const bool settled = ScreenshotWatcher::waitUntilStable(
            file, ScreenshotWatcher::settlingReads, [&](std::chrono::milliseconds interval) {
                EXPECT_EQ(interval, 50ms);
                ++pauses;
                return true;
            });
        EXPECT_EQ(pauses, c.pauses) << c.what;
        EXPECT_EQ(settled, c.settled) << c.what;
        EXPECT_EQ(ScreenshotWatcher::endsWhole(file), c.settled || (c.bytes && c.bytes->empty())) << c.what;
    }
}

TEST_F(ScreenshotCandidatesTest, AGrowingFileIsReadUntilItsSizeHoldsOrThePauseSaysStop) {
    const auto file = folder / "shot.png";
    write("shot.png");
    int pauses = 0;
    ScreenshotWatcher::waitUntilStable(file, 12, [&](std::chrono::milliseconds) {
        if (++pauses < 4) std::ofstream(file, std::ios::app) << "more";
        return true;
    });
    EXPECT_EQ(pauses, 4);

    pauses = 0;
    ScreenshotWatcher::waitUntilStable(folder / "missing.png", 12, [&](std::chrono::milliseconds) {
        ++pauses;
        return false;
    });
    EXPECT_EQ(pauses, 1);
}

TEST_F(ScreenshotCandidatesTest, NewFilesSettleTogetherWithOnePausePerRound) {
    for (const char* name : {"a.png", "b.png", "c.png"}) write(name);
    const std::vector<std::filesystem::path> settled{folder / "a.png", folder / "b.png", folder / "c.png"};
    int pauses = 0;
    const auto count = [&](std::chrono::milliseconds) {
        ++pauses;
        return true;
    };
    ScreenshotWatcher::waitUntilAllStable(settled, 12, count);
    EXPECT_EQ(pauses, 1);

    // One file that never settles holds the others no longer than it is polled itself.
    std::ofstream(folder / "empty.png").flush();
    pauses = 0;
    auto withEmpty = settled;
    withEmpty.push_back(folder / "empty.png");
    EXPECT_EQ(ScreenshotWatcher::waitUntilAllStable(withEmpty, 12, count), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(pauses, 12);

    pauses = 0;
    EXPECT_TRUE(ScreenshotWatcher::waitUntilAllStable({}, 12, count).empty());
    EXPECT_EQ(pauses, 0);
}

}  // namespace
}  // namespace pelmora
