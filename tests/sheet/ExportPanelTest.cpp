#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>

#include "editor/model/OutputServicesTestSupport.h"
#include "kit/PillGroup.h"
#include "kit/ProminentButton.h"
#include "export/ExportFileName.h"
#include "export/ExportFormat.h"
#include "intake/IntakeFixtures.h"
#include "platform/desktop/Alerts.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/DesktopTestSupport.h"
#include "sheet/ExportPanel.h"
#include "sheet/ExportPreviewBox.h"
#include "sheet/ExportSizePicker.h"
#include "sheet/SheetText.h"
#include "platform/ui/Motion.h"
#include "platform/ui/WindowPlacement.h"
#include "support/ViewPictures.h"
#include "support/InView.h"

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;

const Bytes jpegMagic{0xFF, 0xD8, 0xFF};
const Bytes pngMagic{0x89, 'P', 'N', 'G'};

Bytes fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool startsWith(const Bytes& bytes, const Bytes& start) {
    return bytes.size() >= start.size() && std::equal(start.begin(), start.end(), bytes.begin());
}

// The editor model with the real export sheet on a window of its own.
class ExportPanelTest : public OutputServicesTest {
protected:
    QWidget window;
    // The free area of the screen the sheet opens on; the test screen's unless a test sets it.
    std::optional<QRect> area;
    ExportPanelPresenter presenter{[this] { return &window; },
                                   {&scheduler, &fileDialogs, &alerts, [this](const QWidget& dialog) {
                                        return area ? *area : platform::availableArea(dialog);
                                    }}};

    void SetUp() override {
        platform::Motion::setAnimationsOff(true);
        OutputServicesTest::SetUp();
        auto s = services();
        s.pasteboard = &pasteboard;
        s.alerts = &alerts;
        s.fileDialogs = &fileDialogs;
        s.workspace = &workspace;
        s.analytics = &analytics;
        s.exportSheet = &presenter;
        model = std::make_unique<EditorModel>(s);
        window.resize(900, 700);
    }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    ExportPanel& openSheet() {
        model->exportImage();
        EXPECT_NE(presenter.current(), nullptr);
        return *presenter.current();
    }
    std::vector<platform::SaveFileRequest> saveRequests() const {
        std::vector<platform::SaveFileRequest> found;
        for (const auto& request : fileDialogs.requests()) {
            if (const auto* save = std::get_if<platform::SaveFileRequest>(&request)) found.push_back(*save);
        }
        return found;
    }
    std::vector<fs::path> filesInFolder() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folderPath())) files.push_back(entry.path().filename());
        std::sort(files.begin(), files.end());
        return files;
    }
    // Save… in a sheet of `format`, and everything that follows up to the file written.
    void saveAs(ExportFormat format) {
        ExportPanel& panel = openSheet();
        panel.model().setFormat(format);
        panel.sheet()->saveButton()->click();
        QCoreApplication::processEvents();   // a question waits for a call of its own
        runner.runAll();
    }
};

// On a screen with room the dialog is the sheet's wish; on a shorter one (a small screen at
// scale 2) it fits the free area with its title bar, the preview giving up height first and
// what stands above the buttons scrolling after that; the buttons stay in view.
TEST_F(ExportPanelTest, TheDialogFitsTheScreenWithTheSheetsButtonsInView) {
    const int full = int(ExportPreviewBox::boxHeight);
    const int least = int(ExportPreviewBox::leastHeight);
    struct Case {
        const char* what;
        int height;   // of the free area; 0: the test screen's
    };
    const Case cases[] = {{"the test screen", 0}, {"960 x 600, scale 2 on 1920 x 1200", 600},
                          {"683 x 384, scale 2 on 1366 x 768", 384}, {"very short", 260}};
    window.show();
    loadShot();
    for (const Case& c : cases) {
        area.reset();
        if (c.height > 0) area = QRect(0, 24, 960, c.height);
        ExportPanel& panel = openSheet();
        QDialog& dialog = *panel.dialog();
        ASSERT_TRUE(dialog.isVisible()) << c.what;
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
        const QRect available = area ? *area : dialog.screen()->availableGeometry();
        const QMargins frame = platform::frameAllowance(&dialog);
        const int wish = panel.sheet()->sizeHint().height();
        const int room = available.height() - frame.top() - frame.bottom();
        EXPECT_EQ(dialog.size(), QSize(int(ExportSheet::sheetWidth), std::min(wish, room))) << c.what;
        EXPECT_TRUE(available.contains(QRect(dialog.pos(), dialog.size().grownBy(frame)))) << c.what;
        EXPECT_EQ(panel.sheet()->previewBox()->height(), std::clamp(full - (wish - room), least, full)) << c.what;
        for (QWidget* button : {static_cast<QWidget*>(panel.sheet()->copyButton()),
                                static_cast<QWidget*>(panel.sheet()->cancelButton()),
                                static_cast<QWidget*>(panel.sheet()->saveButton())}) {
            EXPECT_TRUE(inViewIn(button, dialog)) << c.what;
        }
        if (c.height == 600) testing_support::writeViewPictures(dialog, "ExportPanel-960x600");
        panel.cancel();
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    }
}

TEST_F(ExportPanelTest, SaveWritesAPNGThatDecodesAtTheChosenSize) {
    loadShot(320, 200);
    ExportPanel& panel = openSheet();
    EXPECT_TRUE(panel.dialog()->isVisible());
    runner.runAll();
    EXPECT_TRUE(panel.model().bytes());

    panel.sheet()->sizePicker()->ratioPills()->picked(1);   // 1:1
    runner.runAll();
    const auto expected = model->outputPixelSize(ExportPreset::ratio(ExportRatio::square, 1));
    ASSERT_TRUE(expected);
    EXPECT_EQ(panel.model().targetSize(), expected);

    const fs::path file = path("out.png");
    fileDialogs.answerSave(file);
    panel.sheet()->saveButton()->click();
    runner.runAll();

    const QImage written(QString::fromStdString(file.string()));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), QSize(int(expected->width), int(expected->height)));
    EXPECT_EQ(model->preset(), ExportPreset::ratio(ExportRatio::square, 1));
    EXPECT_EQ(presenter.current(), nullptr);
}

TEST_F(ExportPanelTest, CancelNeverShowsTheSaveDialogButKeepsTheChoices) {
    loadShot(160, 100);
    ExportPanel& panel = openSheet();
    panel.model().choice().setKind(ExportSizeKind::platform(ExportPlatform::dribbble));
    panel.model().setFormat(ExportFormat::jpeg);
    panel.sheet()->cancelButton()->click();
    runner.runAll();
    EXPECT_TRUE(saveRequests().empty());
    EXPECT_EQ(model->preset(), ExportPreset::platform(ExportPlatform::dribbble));
    EXPECT_EQ(model->format(), ExportFormat::jpeg);
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(ExportPanelTest, TheSaveDialogFollowsTheFormatWithoutCuttingTheName) {
    loadShot(160, 100);
    clock.advance(std::chrono::hours(12));
    ExportPanel& panel = openSheet();
    const std::string stem = exportFileName(std::nullopt, clock.wallNow());
    EXPECT_EQ(panel.saveName(), stem + ".png");
    panel.model().setFormat(ExportFormat::jpeg);
    EXPECT_EQ(panel.saveName(), stem + ".jpg");
    panel.sheet()->saveButton()->click();
    ASSERT_EQ(saveRequests().size(), 1u);
    EXPECT_EQ(saveRequests()[0].name, stem + ".jpg");
    EXPECT_EQ(saveRequests()[0].type.extension, "jpg");
    EXPECT_EQ(saveRequests()[0].window, &window);   // attached to the editor's window
}

// Like the open dialog, the save dialog starts in Pictures, and then where the last
// export went.
TEST_F(ExportPanelTest, TheSaveDialogStartsInPicturesThenInTheFolderOfTheLastExport) {
    const fs::path home = path("home");
    fs::create_directories(home / "Pictures");
    const platform::testing::ScopedEnvironment homeVariable("HOME", home.string());
    const platform::testing::ScopedEnvironment config("XDG_CONFIG_HOME", path("config").string());
    const fs::path shots = path("shots");
    fs::create_directories(shots);
    loadShot(160, 100);

    fileDialogs.answerSave(shots / "out.png");
    openSheet().sheet()->saveButton()->click();
    runner.runAll();
    ASSERT_TRUE(fs::exists(shots / "out.png"));
    openSheet().sheet()->saveButton()->click();
    runner.runAll();

    ASSERT_EQ(saveRequests().size(), 2u);
    EXPECT_EQ(saveRequests()[0].folder, home / "Pictures");
    EXPECT_EQ(saveRequests()[1].folder, shots);
}

TEST_F(ExportPanelTest, CancellingTheSaveDialogWritesNothing) {
    loadShot(160, 100);
    ExportPanel& panel = openSheet();
    panel.sheet()->saveButton()->click();
    runner.runAll();
    EXPECT_EQ(saveRequests().size(), 1u);
    EXPECT_TRUE(filesInFolder().empty());
    EXPECT_EQ(presenter.current(), nullptr);
}

TEST_F(ExportPanelTest, SavingOverAnExistingFileReplacesItWhole) {
    loadShot(160, 100);
    const fs::path file = pngFile("shot.png", 20, 20);
    ExportPanel& panel = openSheet();
    fileDialogs.answerSave(file);
    panel.sheet()->saveButton()->click();
    runner.runAll();
    EXPECT_NE(QImage(QString::fromStdString(file.string())).size(), QSize(20, 20));
    EXPECT_EQ(filesInFolder(), std::vector<fs::path>{"shot.png"});
    EXPECT_TRUE(alerts.shown().empty());   // the dialog asked about the name it returned
}

TEST_F(ExportPanelTest, TheFileWrittenEndsInItsFormatsExtensionWhateverTheNameTyped) {
    struct Row {
        ExportFormat format;
        const char* typed;
        const char* written;
        const Bytes& magic;
    };
    const Row rows[] = {
        {ExportFormat::jpeg, "check.png", "check.jpg", jpegMagic},
        {ExportFormat::png, "check2.jpg", "check2.png", pngMagic},
        {ExportFormat::jpeg, "check3", "check3.jpg", jpegMagic},
    };
    loadShot(160, 100);
    for (const Row& row : rows) {
        fileDialogs.answerSave(path(row.typed));
        saveAs(row.format);
        EXPECT_TRUE(startsWith(fileBytes(path(row.written)), row.magic)) << row.written;
        EXPECT_FALSE(fs::exists(path(row.typed))) << row.typed;
        EXPECT_EQ(toastText(), std::string("Exported ") + row.written);
    }
    EXPECT_EQ(filesInFolder(), (std::vector<fs::path>{"check.jpg", "check2.png", "check3.jpg"}));
    EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(ExportPanelTest, AFileOfTheNameTheFormatGivesIsReplacedOnlyAfterAsking) {
    loadShot(160, 100);
    const Bytes old{'o', 'l', 'd'};
    const fs::path existing = writeFile(path("check.jpg"), old);
    fileDialogs.answerSave(path("check.png"));
    alerts.answer(1);
    saveAs(ExportFormat::jpeg);

    ASSERT_EQ(alerts.shown().size(), 1u);
    const platform::Alert& question = alerts.shown()[0];
    EXPECT_EQ(question.message, "\u201Ccheck.jpg\u201D already exists. Do you want to replace it?");
    EXPECT_NE(question.informativeText.find("\u201C" + folderPath().filename().string() + "\u201D"),
              std::string::npos);
    ASSERT_EQ(question.buttons.size(), 2u);
    EXPECT_EQ(question.buttons[1].title, "Replace");
    EXPECT_TRUE(question.buttons[1].isDestructive);
    EXPECT_FALSE(question.buttons[1].isDefault);   // Return keeps the file
    EXPECT_EQ(alerts.shownOver()[0], &window);

    EXPECT_TRUE(startsWith(fileBytes(existing), jpegMagic));
    EXPECT_EQ(filesInFolder(), std::vector<fs::path>{"check.jpg"});
    EXPECT_EQ(toastText(), "Exported check.jpg");
    EXPECT_EQ(presenter.current(), nullptr);
}

// Keeping the file takes the user back to the save dialog, now offering the name the file
// would have had; from there another name, or Cancel.
TEST_F(ExportPanelTest, KeepingTheExistingFileLeadsBackToTheSaveDialog) {
    struct Row {
        std::optional<const char*> secondChoice;
        std::vector<fs::path> files;
        std::string toast;
    };
    const Row rows[] = {
        {"other.png", {"check.jpg", "other.jpg"}, "Exported other.jpg"},
        {std::nullopt, {"check.jpg"}, ""},
    };
    loadShot(160, 100);
    const Bytes old{'o', 'l', 'd'};
    for (const Row& row : rows) {
        fs::remove_all(folderPath());
        fs::create_directories(folderPath());
        writeFile(path("check.jpg"), old);
        model->dismissToast();
        const std::size_t asked = saveRequests().size();
        fileDialogs.answerSave(path("check.png"));
        if (row.secondChoice) fileDialogs.answerSave(path(*row.secondChoice));
        alerts.answer(0);
        saveAs(ExportFormat::jpeg);

        ASSERT_EQ(saveRequests().size(), asked + 2);
        const platform::SaveFileRequest again = saveRequests().back();
        EXPECT_EQ(again.name, "check.jpg");
        EXPECT_EQ(again.folder, folderPath());
        EXPECT_EQ(again.type.extension, "jpg");
        EXPECT_EQ(again.window, &window);
        EXPECT_EQ(fileBytes(path("check.jpg")), old);
        EXPECT_EQ(filesInFolder(), row.files);
        EXPECT_EQ(toastText(), row.toast);
        EXPECT_EQ(presenter.current(), nullptr);
        EXPECT_EQ(model->format(), ExportFormat::jpeg);
    }
}

// A folder under the name the file would take can never be written over: it is told,
// whatever name was typed, and the save dialog comes back on that name; from there another
// name is written and the folder is left as it was.
TEST_F(ExportPanelTest, AFolderUnderTheNameIsToldNotOfferedForReplacementAndLeadsBackToTheSaveDialog) {
    const std::string folderTold = "Couldn't save \u201Ccheck.jpg\u201D because a folder has that name.";
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* typed;
        const std::string& told;
    };
    const auto folder = [](const fs::path& at) { fs::create_directory(at); };
    const Row rows[] = {
        {"a folder, under the name the format gives", folder, "check.png", folderTold},
        {"a folder, under the name typed", folder, "check.jpg", folderTold},
        {"a link to a folder",
         [this](const fs::path& at) {
             fs::create_directory(path("elsewhere"));
             fs::create_directory_symlink(path("elsewhere"), at);
         },
         "check.png", folderTold},
    };
    loadShot(160, 100);
    for (const Row& row : rows) {
        fs::remove_all(folderPath());
        fs::create_directories(folderPath());
        const fs::path taken = path("check.jpg");
        row.make(taken);
        const auto before = fs::symlink_status(taken).type();
        model->dismissToast();
        const std::size_t asked = saveRequests().size();
        const std::size_t alerted = alerts.shown().size();
        fileDialogs.answerSave(path(row.typed));
        fileDialogs.answerSave(path("other.png"));
        alerts.answer(0);
        saveAs(ExportFormat::jpeg);

        ASSERT_EQ(alerts.shown().size(), alerted + 1) << row.name;
        const platform::Alert& told = alerts.shown().back();
        EXPECT_EQ(told.message, row.told) << row.name;
        ASSERT_EQ(told.buttons.size(), 1u) << row.name;
        EXPECT_FALSE(told.buttons[0].isDestructive) << row.name;
        EXPECT_EQ(alerts.shownOver().back(), &window) << row.name;

        ASSERT_EQ(saveRequests().size(), asked + 2) << row.name;
        const platform::SaveFileRequest again = saveRequests().back();
        EXPECT_EQ(again.name, "check.jpg") << row.name;
        EXPECT_EQ(again.folder, folderPath()) << row.name;
        EXPECT_EQ(again.window, &window) << row.name;

        EXPECT_EQ(fs::symlink_status(taken).type(), before) << row.name;
        EXPECT_TRUE(startsWith(fileBytes(path("other.jpg")), jpegMagic)) << row.name;
        EXPECT_EQ(toastText(), "Exported other.jpg") << row.name;
        EXPECT_EQ(presenter.current(), nullptr) << row.name;
    }
}

// Whatever the write can rename its file over is asked about first and left as it was when
// the user keeps it: a link to a file (the link, not its target, would go), a dangling link,
// a pipe.
TEST_F(ExportPanelTest, WhatTheWriteCanReplaceUnderTheNameIsAskedAboutBeforeItIsReplaced) {
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Bytes old{'o', 'l', 'd'};
    const Row rows[] = {
        {"a link to a file", [&](const fs::path& at) { fs::create_symlink(writeFile(path("target.jpg"), old), at); }},
        {"a dangling link", [this](const fs::path& at) { fs::create_symlink(path("nowhere.jpg"), at); }},
        {"a pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    loadShot(160, 100);
    for (const Row& row : rows) {
        fs::remove_all(folderPath());
        fs::create_directories(folderPath());
        const fs::path taken = path("check.jpg");
        row.make(taken);
        const auto before = fs::symlink_status(taken).type();
        const std::size_t alerted = alerts.shown().size();
        fileDialogs.answerSave(path("check.png"));
        alerts.answer(0);   // Cancel: back in the save dialog, which has no answer left and cancels
        saveAs(ExportFormat::jpeg);

        ASSERT_EQ(alerts.shown().size(), alerted + 1) << row.name;
        EXPECT_EQ(alerts.shown().back().message, "\u201Ccheck.jpg\u201D already exists. Do you want to replace it?")
            << row.name;
        EXPECT_EQ(fs::symlink_status(taken).type(), before) << row.name;
        if (fs::exists(path("target.jpg"))) {
            EXPECT_EQ(fileBytes(path("target.jpg")), old) << row.name;
        }
    }
}

TEST_F(ExportPanelTest, AFolderGoneBeforeTheSaveLeavesNoFileAndSaysWhy) {
    loadShot(160, 100);
    const fs::path gone = path("gone");
    fs::create_directory(gone);
    ExportPanel& panel = openSheet();
    fileDialogs.answerSave(gone / "out.png");
    fs::remove(gone);
    panel.sheet()->saveButton()->click();
    runner.runAll();
    EXPECT_FALSE(fs::exists(gone / "out.png"));
    EXPECT_FALSE(toastText().empty());
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(ExportPanelTest, AChosenQuickSaveFolderIsRememberedForTheNextSheet) {
    loadShot(160, 100);
    ExportPanel& panel = openSheet();
    fileDialogs.answerFolder(folderPath());
    panel.model().chooseQuickSaveFolder();
    EXPECT_EQ(standardDefaults->string("quickSaveFolder"), folderPath().string());
    panel.cancel();

    ExportPanel& next = openSheet();
    EXPECT_EQ(next.model().quickSaveFolder(), folderPath());
}

// A chosen folder that is gone is not where Ctrl+S saves, so the sheet does not name it.
TEST_F(ExportPanelTest, TheSheetNamesTheFolderQuickSaveUsesWhenTheChosenOneIsGone) {
    loadShot(160, 100);
    standardDefaults->set("quickSaveFolder", path("gone").string());
    ExportPanel& panel = openSheet();
    EXPECT_EQ(panel.model().quickSaveFolder(), path("Screenshots"));
    EXPECT_EQ(panel.sheet()->folderLine()->text(), "Ctrl+S saves to Screenshots \u00B7");
}

TEST_F(ExportPanelTest, AnInvalidSizeCannotBeSavedAndIsForgottenOnCancel) {
    loadShot(160, 100);
    ExportPanel& panel = openSheet();
    panel.model().choice().setKind(ExportSizeKind::custom());
    panel.model().choice().setCustomHeight("0");
    panel.save();
    EXPECT_TRUE(panel.dialog()->isVisible());
    panel.cancel();
    EXPECT_EQ(model->preset(), ExportPreset());
}

}  // namespace
}  // namespace pelmora::testing
