// Where quick save writes on accounts set up in different ways: each case is a fake home
// folder and configuration folder, pointed at through HOME and XDG_CONFIG_HOME.
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "editor/model/OutputServicesTestSupport.h"
#include "export/ExportFileName.h"
#include "intake/ScreenshotWatcher.h"
#include "platform/desktop/DesktopTestSupport.h"
#include "platform/desktop/ScreenCaptureDomain.h"

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnvironment;

class QuickSaveFolderTest : public OutputServicesTest {
protected:
    void SetUp() override {
        OutputServicesTest::SetUp();
        // The application's own rule, read from the account as each case sets it up.
        screenshotFolder = [] { return platform::ScreenCaptureDomain::current().screenshotFolder(); };
    }

    fs::path root = fs::path(folder.path().toStdString()) / "account";

    // Files in the folder, none of them hidden.
    static std::vector<std::string> visibleFiles(const fs::path& directory) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(directory, error)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with('.')) names.push_back(name);
        }
        return names;
    }
};

TEST_F(QuickSaveFolderTest, TheDefaultFolderIsTheScreenshotFolderMadeWhenMissingAndAChosenFolderIsNeverMade) {
    struct Case {
        const char* account;
        std::vector<std::string> folders;      // made in the account beforehand
        std::optional<std::string> userDirs;   // user-dirs.dirs, "@" standing for the account
        std::optional<std::string> chosen;     // the stored quick-save folder, in the account
        std::string expected;                  // where quick save writes, in the account
        bool chosenIsAFile = false;            // the chosen folder's path names a file
    };
    const Case cases[] = {
        {"nothing at all", {}, std::nullopt, std::nullopt, "home/Pictures"},
        {"a desktop only", {"home/Desktop"}, std::nullopt, std::nullopt, "home/Desktop"},
        {"pictures only", {"home/Pictures"}, std::nullopt, std::nullopt, "home/Pictures"},
        {"pictures named elsewhere",
         {"home/Pictures/Screenshots"},
         "XDG_PICTURES_DIR=\"@/photos/Bilder\"\n",
         std::nullopt,
         "photos/Bilder"},
        {"a desktop and pictures", {"home/Desktop", "home/Pictures"}, std::nullopt, std::nullopt, "home/Desktop"},
        {"a screenshots folder",
         {"home/Desktop", "home/Pictures/Screenshots"},
         std::nullopt,
         std::nullopt,
         "home/Pictures/Screenshots"},
        {"a desktop named elsewhere",
         {"home/Schreibtisch"},
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
         std::nullopt,
         "home/Schreibtisch"},
        {"a chosen folder", {"home/Desktop", "home/Chosen"}, std::nullopt, "home/Chosen", "home/Chosen"},
        {"a chosen folder that vanished", {"home/Desktop"}, std::nullopt, "home/Chosen", "home/Desktop"},
        {"a chosen folder that vanished, and no default folder yet",
         {},
         std::nullopt,
         "home/Chosen",
         "home/Pictures"},
        {"a chosen folder replaced by a file",
         {"home/Pictures/Screenshots"},
         std::nullopt,
         "home/Chosen",
         "home/Pictures/Screenshots",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        fs::remove_all(root);
        fs::create_directories(root / "home");
        fs::create_directories(root / "config");
        for (const auto& each : c.folders) fs::create_directories(root / each);
        if (c.userDirs) {
            std::string text = *c.userDirs;
            if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, root.string());
            std::ofstream(root / "config" / "user-dirs.dirs") << text;
        }
        if (c.chosenIsAFile) std::ofstream(root / *c.chosen) << "a file";
        if (c.chosen) standardDefaults->set("quickSaveFolder", (root / *c.chosen).string());
        else standardDefaults->remove("quickSaveFolder");
        ScopedEnvironment home("HOME", (root / "home").string());
        ScopedEnvironment config("XDG_CONFIG_HOME", (root / "config").string());
        const fs::path expected = root / c.expected;

        EXPECT_EQ(model->quickSaveFolder(), expected);
        if (!c.chosen) {
            // Screenshots are watched for where quick saves go.
            EXPECT_EQ(ScreenshotWatcher::screenshotFolder(platform::ScreenCaptureDomain::current()), expected);
        }
        // What an earlier case said, an offer to show its file among it, has gone.
        model->dismissToast();
        loadShot(40, 30);
        model->exportImage();
        ASSERT_FALSE(exportSheet.shown.empty());
        EXPECT_EQ(exportSheet.shown.back().quickSaveFolder, expected);   // the sheet's "saves to" line
        exportSheet.end({std::nullopt, ExportFormat::png, std::nullopt});

        model->quickSave();
        runner.runAll();
        const std::string name = exportFileName(std::nullopt, clock.wallNow()) + ".png";
        EXPECT_EQ(toastText(), "Saved " + name);
        EXPECT_EQ(visibleFiles(expected), std::vector<std::string>{name});
        if (c.chosen) {
            // Passed over, never made or repaired, and kept until another is picked.
            EXPECT_EQ(fs::is_directory(root / *c.chosen), c.chosen == c.expected);
            EXPECT_EQ(fs::is_regular_file(root / *c.chosen), c.chosenIsAFile);
            EXPECT_EQ(standardDefaults->string("quickSaveFolder"), (root / *c.chosen).string());
        }
    }
}

// The stored choice outlives its folder's absence: once the folder is back, quick save and
// the sheet's line use it again.
TEST_F(QuickSaveFolderTest, AChosenFolderThatIsBackIsUsedAgain) {
    fs::create_directories(root / "home" / "Desktop");
    const fs::path chosen = root / "home" / "Chosen";
    standardDefaults->set("quickSaveFolder", chosen.string());
    ScopedEnvironment home("HOME", (root / "home").string());
    ScopedEnvironment config("XDG_CONFIG_HOME", (root / "config").string());
    loadShot(40, 30);
    const std::string name = exportFileName(std::nullopt, clock.wallNow()) + ".png";

    model->quickSave();
    runner.runAll();
    EXPECT_EQ(visibleFiles(root / "home" / "Desktop"), std::vector<std::string>{name});

    fs::create_directories(chosen);
    model->exportImage();
    ASSERT_FALSE(exportSheet.shown.empty());
    EXPECT_EQ(exportSheet.shown.back().quickSaveFolder, chosen);
    exportSheet.end({std::nullopt, ExportFormat::png, std::nullopt});
    model->quickSave();
    runner.runAll();
    EXPECT_EQ(toastText(), "Saved " + name);
    EXPECT_EQ(visibleFiles(chosen), std::vector<std::string>{name});
}

}  // namespace
}  // namespace pelmora::testing
