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
#include "platform/desktop/FileError.h"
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
        bool saves;
    };
    const Case cases[] = {
        {"nothing at all", {}, std::nullopt, std::nullopt, "home/Pictures", true},
        {"a desktop only", {"home/Desktop"}, std::nullopt, std::nullopt, "home/Desktop", true},
        {"pictures only", {"home/Pictures"}, std::nullopt, std::nullopt, "home/Pictures", true},
        {"pictures named elsewhere",
         {"home/Pictures/Screenshots"},
         "XDG_PICTURES_DIR=\"@/photos/Bilder\"\n",
         std::nullopt,
         "photos/Bilder",
         true},
        {"a desktop and pictures", {"home/Desktop", "home/Pictures"}, std::nullopt, std::nullopt, "home/Desktop", true},
        {"a screenshots folder",
         {"home/Desktop", "home/Pictures/Screenshots"},
         std::nullopt,
         std::nullopt,
         "home/Pictures/Screenshots",
         true},
        {"a desktop named elsewhere",
         {"home/Schreibtisch"},
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
         std::nullopt,
         "home/Schreibtisch",
         true},
        {"a chosen folder", {"home/Desktop", "home/Chosen"}, std::nullopt, "home/Chosen", "home/Chosen", true},
        {"a chosen folder that vanished", {"home/Desktop"}, std::nullopt, "home/Chosen", "home/Chosen", false},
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
        loadShot(40, 30);
        model->exportImage();
        ASSERT_FALSE(exportSheet.shown.empty());
        EXPECT_EQ(exportSheet.shown.back().quickSaveFolder, expected);   // the sheet's "saves to" line
        exportSheet.end({std::nullopt, ExportFormat::png, std::nullopt});

        model->quickSave();
        runner.runAll();
        const std::string name = exportFileName(std::nullopt, clock.wallNow()) + ".png";
        if (c.saves) {
            EXPECT_EQ(toastText(), "Saved " + name);
            EXPECT_EQ(visibleFiles(expected), std::vector<std::string>{name});
        } else {
            EXPECT_EQ(toastText(), platform::FileError(platform::FileError::Kind::folderMissing, expected / name,
                                                       ENOENT).what());
            EXPECT_EQ(toastText(), "The folder \u201CChosen\u201D no longer exists.");
            EXPECT_FALSE(fs::exists(expected));
            EXPECT_TRUE(visibleFiles(root / "home" / "Desktop").empty());
        }
    }
}

}  // namespace
}  // namespace pelmora::testing
