/*
 * Tests how the editor model turns the shot on stage into output: clipboard copies, exports
 * through the scripted sheet, and quick saves into a folder, along with the toasts, analytics
 * actions and saved baseline that follow. Each test drives the model, then runs the queued
 * background work with runner.runAll(), so results land only when the test allows. It then
 * inspects the doubles from OutputServicesTest: the memory pasteboard, the recording workspace and
 * analytics client, and the setups the sheet recorded. Several tests replace or edit the shot
 * while work is in flight. These check that output keeps the look captured at request time, while
 * toasts appear only for the shot still on stage.
 */
#include <QCoreApplication>
#include <QGuiApplication>

#include "editor/model/OutputServicesTestSupport.h"
#include "export/ExportFileName.h"
#include "platform/codecs/ImageIO.h"
#include "platform/desktop/DesktopTestSupport.h"
#include "platform/desktop/FileError.h"
#include "platform/desktop/ScreenCaptureDomain.h"
#include "render/RenderError.h"

namespace pelmora::testing {
namespace {

namespace fs = std::filesystem;

// Adds a decoder for the clipboard's PNG so tests can compare its pixel size with outputPixelSize
// or the sheet's sizeFor.
class OutputTest : public OutputServicesTest {
protected:
    // The PNG on the clipboard, decoded.
    platform::Image clipboardImage() const {
        // at() fails when nothing was written under the PNG type, so calling this before the
        // background work has run cannot pass silently.
        return platform::ImageIO::decode(pasteboard.contents().data.at(platform::Pasteboard::pngType));
    }
};

TEST_F(OutputTest, ACopyPutsThePNGOnTheClipboardAndNamesTheEncodedSize) {
    loadShot(64, 40);
    // The default preset renders the whole canvas, so the expected size comes from outputPixelSize
    // rather than from the 64×40 shot.
    model->copy(ExportPreset(), true);
    EXPECT_EQ(pasteboard.writeCount(), 0);   // the work runs in the background
    runner.runAll();

    ASSERT_EQ(pasteboard.writeCount(), 1);
    const auto image = clipboardImage();
    const auto size = model->outputPixelSize(ExportPreset());
    ASSERT_TRUE(size);
    EXPECT_EQ(image.width(), int(size->width));
    EXPECT_EQ(image.height(), int(size->height));
    EXPECT_GT(image.width(), 64);   // the whole canvas, padding and backdrop included
    // The toast quotes the encoded size: for instance, a 144 by 120 canvas would read "Copied —
    // 144 × 120".
    EXPECT_EQ(toastText(), "Copied — " + std::to_string(image.width()) + " × " + std::to_string(image.height()));
    EXPECT_EQ(coreActions(), std::vector<std::string>{"copied"});
    // Once the copy finishes, its request is removed from the background's outputs, so nothing is
    // left for quitting to wait on.
    EXPECT_TRUE(model->background().outputs.empty());
}

TEST_F(OutputTest, OfTwoQuickCopiesOnlyTheSecondReachesTheClipboard) {
    loadShot(64, 40);
    model->copy(ExportPreset(), true);
    // This copy at twice the automatic size supersedes the first before either has run, so only
    // its render is written and only one toast appears.
    model->copy(ExportPreset::ratio(ExportRatio::automatic, 2), true);
    int toasts = 0;
    // Connected after both copies, so it counts only toasts raised while the queued work runs.
    QObject::connect(model.get(), &EditorModel::toastChanged, [&] { toasts += model->toast() ? 1 : 0; });
    runner.runAll();

    EXPECT_EQ(pasteboard.writeCount(), 1);
    EXPECT_EQ(toasts, 1);
    EXPECT_EQ(clipboardImage().width(), int(model->outputPixelSize(ExportPreset::ratio(ExportRatio::automatic, 2))->width));
}

TEST_F(OutputTest, ACopyOfAReplacedShotStillReachesTheClipboardWithoutAToast) {
    editedShot(160, 100);
    model->copy(ExportPreset(), true);
    // The copy was requested for the edited 160×100 shot; loading a 30×30 shot afterwards still
    // lets it write and be counted, but it raises no toast.
    const auto newer = loadShot(30, 30);
    // Taken after the replacement, so the last check shows the stale copy did not move the saved
    // baseline.
    const auto baseline = model->savedSettings();
    // Clears the toast left by loading, so the later check sees only what the copy itself would
    // raise.
    model->dismissToast();
    runner.runAll();

    EXPECT_EQ(pasteboard.writeCount(), 1);
    EXPECT_EQ(coreActions(), std::vector<std::string>{"copied"});
    EXPECT_FALSE(model->toast());
    EXPECT_EQ(model->savedSettings(), baseline);
}

TEST_F(OutputTest, EditsMadeWhileACopyRendersStayUnsaved) {
    editedShot(160, 100);
    model->copy(ExportPreset(), true);
    // This change comes after the copy was requested and is not part of what was copied, so
    // finishing the copy must not mark it saved.
    slide(model->settings().padding + 3);
    runner.runAll();
    EXPECT_TRUE(model->hasUnsavedWork());
}

TEST_F(OutputTest, NoShotMeansNoOutputAndNoToast) {
    // With no shot, every output entry point returns early: no background request, no clipboard
    // write and no size to report.
    model->copy(ExportPreset(), true);
    model->copyNow(pasteboard);
    model->quickSave();
    EXPECT_TRUE(model->background().outputs.empty());
    EXPECT_EQ(pasteboard.writeCount(), 0);
    EXPECT_FALSE(model->toast());
    EXPECT_EQ(model->outputPixelSize(ExportPreset()), std::nullopt);
}

TEST_F(OutputTest, EachFailureHasItsText) {
    const struct {
        OutputFailure failure;
        std::string text;
    } cases[] = {
        {RenderError::canvasTooLarge({30000, 10}), "Too large to make at this size. Try a smaller size."},
        {RenderError::contextCreationFailed({10, 10}),
         "Couldn't render this screenshot. Try again, or send feedback if it keeps happening."},
        {OutputFileError("You don't have permission to save in the folder."),
         "You don't have permission to save in the folder."},
        {OutputFailure::Other{}, "Something went wrong. Try again, or send feedback if it keeps happening."},
    };
    // outputFailureMessage is static, so the table checks the wording without a model. File errors
    // pass their own description through; render failures and anything else map to fixed texts.
    for (const auto& c : cases) EXPECT_EQ(EditorModel::outputFailureMessage(c.failure), c.text);
}

TEST_F(OutputTest, ExportWritesTheFileMovesTheBaselineAndOffersToShowIt) {
    editedShot(160, 100);
    model->setSourceName(std::string("Window"));
    model->exportImage();
    ASSERT_EQ(exportSheet.shown.size(), 1u);
    // The suggested name joins the source name and the test clock's wall time through
    // exportFileName, then adds ".png".
    EXPECT_EQ(exportSheet.shown[0].fileName, exportFileName(std::string("Window"), clock.wallNow()) + ".png");
    const auto file = path("out.png");
    // Ending the sheet with a path starts the write; ending it with std::nullopt writes nothing,
    // as later tests use.
    exportSheet.end({ExportPreset(), ExportFormat::png, file});
    runner.runAll();

    EXPECT_TRUE(fs::exists(file));
    // A finished export moves the saved baseline to the exported look, so the padding edit no
    // longer counts as unsaved.
    EXPECT_FALSE(model->hasUnsavedWork());
    EXPECT_EQ(toastText(), "Exported out.png");
    ASSERT_EQ(model->toast()->actionTitle, "Show in Folder");
    // Running the toast's action asks the workspace to reveal the written file.
    model->toast()->action();
    ASSERT_EQ(workspace.requests().size(), 1u);
    EXPECT_EQ(workspace.requests()[0].target, file.string());
    EXPECT_EQ(coreActions(), std::vector<std::string>{"exported"});
}

TEST_F(OutputTest, AnExportIntoAFolderThatCannotBeWrittenShowsTheWriteError) {
    editedShot(160, 100);
    model->exportImage();
    // The folder "gone" does not exist, so the write fails with ENOENT. The toast shows that file
    // error's description, the work stays unsaved and the request is still removed.
    exportSheet.end({ExportPreset(), ExportFormat::png, path("gone/out.png")});
    runner.runAll();
    EXPECT_EQ(toastText(), OutputFileError::fromErrno(ENOENT, path("gone/out.png")).description());
    EXPECT_TRUE(model->hasUnsavedWork());
    EXPECT_TRUE(model->background().outputs.empty());
}

TEST_F(OutputTest, AnExportTooLargeToMakeSaysSo) {
    editedShot(160, 100);
    model->exportImage();
    // A hundredfold automatic scale is beyond what can be rendered, so the canvasTooLarge text
    // appears and no file is created.
    exportSheet.end({ExportPreset::ratio(ExportRatio::automatic, 100), ExportFormat::png, path("big.png")});
    runner.runAll();
    EXPECT_EQ(toastText(), "Too large to make at this size. Try a smaller size.");
    EXPECT_FALSE(fs::exists(path("big.png")));
}

TEST_F(OutputTest, ACancelledSheetKeepsItsChoicesForTheNextQuickSave) {
    loadShot(160, 100);
    model->exportImage();
    // A sheet ended without a path writes nothing, yet it keeps its preset and format. The format
    // is also stored as "jpeg" in the defaults.
    exportSheet.end({ExportPreset::custom({1600, 900}), ExportFormat::jpeg, std::nullopt});
    EXPECT_EQ(model->preset(), ExportPreset::custom({1600, 900}));
    EXPECT_EQ(model->format(), ExportFormat::jpeg);
    EXPECT_EQ(standardDefaults->string("exportFormat"), "jpeg");
    EXPECT_TRUE(model->background().outputs.empty());

    model->exportImage();
    // A std::nullopt preset resets the model to the default preset.
    exportSheet.end({std::nullopt, ExportFormat::png, std::nullopt});   // an invalid custom size
    EXPECT_EQ(model->preset(), ExportPreset());
}

TEST_F(OutputTest, WithoutAWindowExportDoesNothing) {
    editedShot(160, 100);
    exportSheet.hasWindow = false;
    // The sheet reports no host window, so exportImage never presents it.
    model->exportImage();
    EXPECT_TRUE(exportSheet.shown.empty());
}

TEST_F(OutputTest, TheSheetsCopyButtonCopiesAsPNGAtItsSize) {
    loadShot(64, 40);
    model->exportImage();
    // The sheet's copy callback renders at the preset it is given, so a 300×200 custom size yields
    // exactly 300×200 pixels.
    exportSheet.shown[0].onCopy(ExportPreset::custom({300, 200}));
    runner.runAll();
    const auto image = clipboardImage();
    EXPECT_EQ(image.width(), 300);
    EXPECT_EQ(image.height(), 200);
}

// The 3D switch of the settings window stays within reach while the sheet is up.
TEST_F(OutputTest, TheSheetWritesAndCopiesTheLookItShowsThoughTheStageChangesUnderIt) {
    const auto shot = editedShot(640, 400);
    const auto shown = model->settings();
    const auto shownPins = model->pins();
    model->exportImage();
    ASSERT_EQ(exportSheet.shown.size(), 1u);
    const auto& sheet = exportSheet.shown[0];
    // Turning the 3D default off changes the stage's settings while the sheet is open; the sheet
    // must keep the look it was opened with.
    standardDefaults->set("looksIn3D", false);
    QCoreApplication::processEvents();   // where its change notification comes from
    ASSERT_NE(model->settings(), shown) << "the stage did not change under the sheet";

    const auto copySize = ExportPreset::ratio(ExportRatio::square, 1);
    // The copy and the export are both queued before anything runs, so each request can be checked
    // for the original shot, settings and pins.
    sheet.onCopy(copySize);
    exportSheet.end({ExportPreset(), ExportFormat::png, path("out.png")});
    // Two requests: the sheet's copy and the export.
    ASSERT_EQ(model->background().outputs.size(), 2u);
    for (const auto& [id, request] : model->background().outputs) {
        EXPECT_TRUE(request.source.isSameObject(shot));
        EXPECT_EQ(request.settings, shown);
        EXPECT_EQ(model->outputPins().at(id), shownPins);
    }
    runner.runAll();

    const auto written = platform::ImageIO::decode(path("out.png"));
    // The sheet's own sizeFor reports sizes for the look it shows, and the written file must match
    // it.
    const auto sizeLine = sheet.sizeFor(ExportPreset());
    ASSERT_TRUE(sizeLine);
    EXPECT_EQ(written.width(), int(sizeLine->width));
    EXPECT_EQ(written.height(), int(sizeLine->height));
    EXPECT_EQ(clipboardImage().width(), int(sheet.sizeFor(copySize)->width));
    // What was output is the baseline; the switch made since stays unsaved.
    EXPECT_EQ(model->savedSettings(), shown);
    EXPECT_TRUE(model->hasUnsavedWork());
}

TEST_F(OutputTest, TheSheetsPreviewsFollowEverySizeAndFormatChange) {
    loadShot(64, 40);
    model->exportImage();
    const auto& makeOutput = exportSheet.shown[0].makeOutput;
    std::vector<ExportPreview> previews;
    // Each ask runs its work to completion before the next one, so previews arrive in the order
    // asked.
    const auto ask = [&](const ExportPreset& preset, ExportFormat format) {
        makeOutput(preset, format, [&](std::optional<ExportPreview> preview) {
            ASSERT_TRUE(preview);
            previews.push_back(*preview);
        });
        runner.runAll();
    };
    const auto doubled = ExportPreset::ratio(ExportRatio::automatic, 2);
    ask(ExportPreset(), ExportFormat::png);
    ask(ExportPreset(), ExportFormat::jpeg);   // the same render, encoded again
    ask(doubled, ExportFormat::jpeg);
    ask(ExportPreset(), ExportFormat::png);
    ASSERT_EQ(previews.size(), 4u);

    const auto single = model->outputPixelSize(ExportPreset());
    EXPECT_EQ(previews[0].image.width(), int(single->width));
    EXPECT_EQ(previews[1].image.width(), int(single->width));
    EXPECT_EQ(previews[2].image.width(), int(model->outputPixelSize(doubled)->width));
    EXPECT_EQ(previews[3].image.width(), int(single->width));
    // PNG and JPEG encodings of the same render differ in bytes, while asking for PNG at the first
    // size again gives identical bytes.
    EXPECT_NE(previews[0].bytes, previews[1].bytes);
    EXPECT_EQ(previews[3].bytes, previews[0].bytes);
}

TEST_F(OutputTest, QuittingWaitsForAnOutputInFlight) {
    editedShot(160, 100);
    model->exportImage();
    exportSheet.end({ExportPreset(), ExportFormat::png, path("gone/out.png")});   // it will fail
    int replies = 0;
    // replyToTerminate holds its reply while an output is pending; the failing export still counts
    // as finished once it has run.
    model->replyToTerminate([&] { ++replies; });
    EXPECT_EQ(replies, 0);
    runner.runAll();
    EXPECT_EQ(replies, 1);
    // The held reply is removed from whenOutputsFinish after it fires.
    EXPECT_TRUE(model->background().whenOutputsFinish.empty());

    model->replyToTerminate([&] { ++replies; });
    EXPECT_EQ(replies, 2);   // nothing pending: at once
}

TEST_F(OutputTest, QuickSaveNeverOverwritesAndNumbersTheNextFreeName) {
    loadShot(160, 100);
    standardDefaults->set("quickSaveFolder", folder.path().toStdString());
    // With no source name, the file name comes from the clock alone; two taken names push the save
    // to " 3".
    const std::string base = exportFileName(std::nullopt, clock.wallNow());
    writeFile(path(base + ".png"), {1});
    writeFile(path(base + " 2.png"), {2});

    model->quickSave();
    runner.runAll();
    EXPECT_TRUE(fs::exists(path(base + " 3.png")));
    // The one-byte file at the base name keeps its size, so it was not overwritten.
    EXPECT_EQ(fs::file_size(path(base + ".png")), 1u);
    EXPECT_EQ(toastText(), "Saved " + base + " 3.png");
    EXPECT_EQ(model->toast()->actionTitle, "Show in Folder");
    EXPECT_EQ(coreActions(), std::vector<std::string>{"exported"});
}

TEST_F(OutputTest, QuickSaveGivesUpAfter999TakenNames) {
    editedShot(160, 100);
    standardDefaults->set("quickSaveFolder", folder.path().toStdString());
    const std::string base = exportFileName(std::nullopt, clock.wallNow());
    writeFile(path(base + ".png"), {});
    // Takes the base name and " 2" through " 999", so every candidate quick save would try is
    // taken.
    for (int n = 2; n <= 999; ++n) writeFile(path(base + " " + std::to_string(n) + ".png"), {});
    // Counts entries before the save to show afterwards that no file was added.
    const auto before = std::distance(fs::directory_iterator(folderPath()), fs::directory_iterator());

    model->quickSave();
    runner.runAll();
    EXPECT_EQ(std::distance(fs::directory_iterator(folderPath()), fs::directory_iterator()), before);
    // The error names the last name tried, " 999", with EEXIST.
    EXPECT_EQ(toastText(), platform::FileError(platform::FileError::Kind::alreadyExists,
                                               path(base + " 999.png"), EEXIST).what());
    EXPECT_TRUE(model->hasUnsavedWork());
}

TEST_F(OutputTest, QuickSaveUsesTheSheetsLastFormatAndSize) {
    loadShot(160, 100);
    standardDefaults->set("quickSaveFolder", folder.path().toStdString());
    model->exportImage();
    // A sheet cancelled after choosing a 320×180 JPEG is enough for the next quick save to use
    // both choices.
    exportSheet.end({ExportPreset::custom({320, 180}), ExportFormat::jpeg, std::nullopt});
    model->quickSave();
    runner.runAll();
    const auto file = path(exportFileName(std::nullopt, clock.wallNow()) + ".jpg");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(platform::ImageIO::properties(file).width, 320);
}

TEST_F(OutputTest, AStoredQuickSaveFolderThatIsAFileFallsBackToTheScreenshotFolder) {
    const auto file = writeFile(path("not-a-folder"), {1});
    standardDefaults->set("quickSaveFolder", file.string());
    // A stored path that names a file is ignored, and the screenshotFolder hook set in SetUp is
    // used instead.
    EXPECT_EQ(model->quickSaveFolder(), screenshotFolder());
    standardDefaults->set("quickSaveFolder", folder.path().toStdString());
    EXPECT_EQ(model->quickSaveFolder(), folderPath());
}

TEST_F(OutputTest, WithoutAChosenFolderQuickSaveMakesAndFillsTheDesktopsScreenshotFolder) {
    loadShot(160, 100);
    // Screenshots does not exist yet under the temporary folder; quick save must create it before
    // writing.
    ASSERT_FALSE(fs::exists(path("Screenshots")));
    model->quickSave();
    runner.runAll();
    const std::string name = exportFileName(std::nullopt, clock.wallNow()) + ".png";
    EXPECT_TRUE(fs::is_regular_file(path("Screenshots") / name));
    EXPECT_EQ(toastText(), "Saved " + name);
}

TEST_F(OutputTest, AQuickSaveFinishingAfterTheShotWasReplacedShowsNothing) {
    editedShot(160, 100);
    standardDefaults->set("quickSaveFolder", folder.path().toStdString());
    model->quickSave();
    // Replacing the shot before the save runs suppresses its toast, but the save still counts as
    // an exported action.
    loadShot(20, 20);
    model->dismissToast();
    runner.runAll();
    EXPECT_FALSE(model->toast());
    EXPECT_EQ(coreActions(), std::vector<std::string>{"exported"});
}

// The export's save dialog starts in the folder of the last export while that is still a
// folder, else in Pictures, else at home; a cancelled save changes nothing.
TEST_F(OutputTest, TheSaveDialogStartsInTheLastExportsFolderElsePictures) {
    const fs::path home = path("home");
    fs::create_directories(home / "Pictures");
    // HOME and XDG_CONFIG_HOME point into the temporary folder, so the Pictures lookup and any
    // configuration stay inside test files.
    const platform::testing::ScopedEnvironment homeVariable("HOME", home.string());
    const platform::testing::ScopedEnvironment config("XDG_CONFIG_HOME", path("config").string());
    const fs::path shots = path("shots");
    fs::create_directories(shots);
    loadShot(160, 100);
    // Opens the sheet, records the folder it starts in, ends it with the given path or a cancel,
    // then runs the work.
    const auto nextSheetStartsIn = [&](std::optional<fs::path> saveTo) {
        model->exportImage();
        const fs::path folder = exportSheet.shown.back().saveFolder;
        exportSheet.end({ExportPreset(), ExportFormat::png, std::move(saveTo)});
        runner.runAll();
        return folder;
    };

    // No export has happened yet, so the sheet starts in home/Pictures; writing into shots makes
    // shots the next start.
    EXPECT_EQ(nextSheetStartsIn(shots / "out.png"), home / "Pictures");
    ASSERT_TRUE(fs::exists(shots / "out.png"));
    EXPECT_EQ(nextSheetStartsIn(std::nullopt), shots);
    EXPECT_EQ(nextSheetStartsIn(std::nullopt), shots);
    // Once shots is gone the start falls back to Pictures, and then to home once Pictures is
    // removed too.
    fs::remove_all(shots);
    EXPECT_EQ(nextSheetStartsIn(std::nullopt), home / "Pictures");
    fs::remove_all(home / "Pictures");
    EXPECT_EQ(nextSheetStartsIn(std::nullopt), home);
}

TEST_F(OutputTest, TheFeedbackShotIsThePNGOfTheFinishedImage) {
    const auto shot = solidImage(40, 30, {5, 6, 7, 255});
    // renderFeedbackShot is static and returns an optional PNG; the standard settings add room
    // around the 40×30 shot, so the decoded width exceeds 40.
    const auto png = EditorModel::renderFeedbackShot(shot, BeautifySettings::standard());
    ASSERT_TRUE(png);
    EXPECT_GT(platform::ImageIO::decode(*png).width(), 40);
}

}  // namespace
}  // namespace pelmora::testing
