/*
 * Checks the export sheet's model without any widgets, over a harness that supplies a fake editor,
 * a scheduler that advances only when told, and dialogs that answer only what a test queues. Each
 * test makes a model, sets off preview requests through refresh, a new size choice or a new
 * format, then answers the fake editor's requests by index, in any order or with a failure. It
 * then reads back what the model shows: whether it renders, the byte count, the preview and its
 * ID, and the target size. Other tests cover the timed reset of the copied state, the folder
 * chooser, and results or timers that arrive after the model is gone.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "SheetTestSupport.h"

namespace pelmora::testing {
namespace {

using namespace std::chrono_literals;

// Each test gets its own harness; editor is a reference into it and is declared after harness, so
// it is bound only once harness exists.
class ExportSheetModelTest : public ::testing::Test {
protected:
    SheetHarness harness;
    FakeEditor& editor = harness.editor;
};

TEST_F(ExportSheetModelTest, ARefreshAsksForThePreviewAndShowsItWithItsExactByteCount) {
    ExportSheetModel& model = harness.make(ExportPreset::ratio(ExportRatio::automatic, 2));
    EXPECT_FALSE(model.isRendering());
    model.refresh();
    ASSERT_EQ(editor.requests.size(), 1u);
    EXPECT_EQ(editor.requests[0].preset, ExportPreset::ratio(ExportRatio::automatic, 2));
    EXPECT_TRUE(model.isRendering());
    // The target size is known as soon as the request goes out, before any answer; only the byte
    // count waits for the editor.
    EXPECT_EQ(model.targetSize(), (platform::Size{3200, 2000}));
    EXPECT_FALSE(model.bytes());

    editor.answer(0, 1'234'567);
    EXPECT_FALSE(model.isRendering());
    EXPECT_EQ(model.bytes(), 1'234'567);
    // The ID counts the previews shown, so it is 1 after the first answer.
    EXPECT_EQ(model.previewID(), 1);
    ASSERT_TRUE(model.preview());
    EXPECT_EQ(model.preview()->image.width(), 320);
}

TEST_F(ExportSheetModelTest, SizeAndFormatChangesRerunThePreviewAndClearTheByteCount) {
    ExportSheetModel& model = harness.make();
    model.refresh();
    editor.answerLatest();

    // A new size kind sends a request by itself, with no refresh call, and clears the old byte
    // count at once.
    model.choice().setKind(ExportSizeKind::platform(ExportPlatform::openGraph));
    EXPECT_FALSE(model.bytes());
    EXPECT_TRUE(model.isRendering());
    EXPECT_EQ(model.targetSize(), pixelSize(ExportPlatform::openGraph));
    editor.answerLatest(55'000);
    EXPECT_EQ(model.bytes(), 55'000);

    model.choice().setDoubled(true);
    model.setFormat(ExportFormat::jpeg);
    // Four requests: the first refresh, the platform, the doubling and the format. The doubling
    // still asks again although a platform fixes the scale, which is why the last preset is the
    // plain platform.
    ASSERT_EQ(editor.requests.size(), 4u);
    EXPECT_EQ(editor.requests.back().format, ExportFormat::jpeg);
    EXPECT_EQ(editor.requests.back().preset, ExportPreset::platform(ExportPlatform::openGraph));
}

// Three kind changes make requests 0, 1 and 2. Request 2 is answered first and the older two after
// it; their bytes never show, and the ID stays 1 because only one preview was taken.
TEST_F(ExportSheetModelTest, OnlyTheNewestRequestsResultIsShownWhateverOrderTheyFinishIn) {
    ExportSheetModel& model = harness.make();
    model.choice().setKind(ExportSizeKind::ratio(ExportRatio::square));
    model.choice().setKind(ExportSizeKind::ratio(ExportRatio::portrait));
    model.choice().setKind(ExportSizeKind::ratio(ExportRatio::wide));
    ASSERT_EQ(editor.requests.size(), 3u);

    editor.answer(2, 300);
    editor.answer(0, 100);
    editor.answer(1, 200);
    EXPECT_EQ(model.bytes(), 300);
    EXPECT_EQ(model.previewID(), 1);
    EXPECT_FALSE(model.isRendering());
}

TEST_F(ExportSheetModelTest, AnInvalidCustomSizeAsksForNothingAndKeepsTheLastPreview) {
    ExportSheetModel& model = harness.make(ExportPreset::custom({1600, 900}));
    model.refresh();
    editor.answerLatest();
    const auto shown = model.preview()->image;

    // Full-width digits count as invalid, so no request is sent and there is no target size.
    model.choice().setCustomWidth("８０００");
    EXPECT_EQ(editor.requests.size(), 1u);
    EXPECT_FALSE(model.isRendering());
    EXPECT_FALSE(model.targetSize());
    EXPECT_FALSE(model.bytes());
    // isSameObject shows the kept preview is the very image shown before, not a new render.
    EXPECT_TRUE(model.preview()->image.isSameObject(shown));

    // Copy does nothing while the size is invalid: no copy reaches the editor and copied stays
    // false.
    model.copy();
    EXPECT_TRUE(editor.copies.empty());
    EXPECT_FALSE(model.copied());
}

TEST_F(ExportSheetModelTest, AFailedPreviewEndsRenderingAndKeepsTheOldPicture) {
    ExportSheetModel& model = harness.make();
    model.refresh();
    editor.answerLatest(10);
    model.setFormat(ExportFormat::jpeg);
    // An empty answer is a failed render; the byte count stays cleared and the ID stays 1, so the
    // earlier picture is still the one shown.
    editor.requests.back().answer(std::nullopt);
    EXPECT_FALSE(model.isRendering());
    EXPECT_FALSE(model.bytes());
    EXPECT_EQ(model.previewID(), 1);
}

TEST_F(ExportSheetModelTest, ChecksGoBehindOnlyATransparentPNG) {
    // The third argument makes the editor's picture transparent; the checks show only for PNG over
    // transparency.
    ExportSheetModel& model = harness.make({}, ExportFormat::png, true);
    model.refresh();
    editor.answerLatest();
    EXPECT_TRUE(model.preview()->checkerboard);
    model.setFormat(ExportFormat::jpeg);
    editor.answerLatest();
    EXPECT_FALSE(model.preview()->checkerboard);

    ExportSheetModel& opaque = harness.make({}, ExportFormat::png, false);
    opaque.refresh();
    editor.answerLatest();
    EXPECT_FALSE(opaque.preview()->checkerboard);
}

TEST_F(ExportSheetModelTest, AssigningTheSameFormatStillResyncsAndRefreshes) {
    ExportSheetModel& model = harness.make();
    int syncs = 0;
    model.setOnFormatChange([&] { ++syncs; });
    // The spy counts formatChanged; assigning the format the model already has leaves it at 0 but
    // still runs the sync callback once.
    QSignalSpy changed(&model, &ExportSheetModel::formatChanged);
    model.setFormat(ExportFormat::png);
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(changed.count(), 0);
    // No refresh was called, so this one request comes from setFormat itself.
    EXPECT_EQ(editor.requests.size(), 1u);
}

TEST_F(ExportSheetModelTest, CopiedResetsOneAndAHalfSecondsAfterTheLatestCopy) {
    ExportSheetModel& model = harness.make(ExportPreset::ratio(ExportRatio::classic, 2));
    model.copy();
    EXPECT_TRUE(model.copied());
    ASSERT_EQ(editor.copies.size(), 1u);
    EXPECT_EQ(editor.copies[0], ExportPreset::ratio(ExportRatio::classic, 2));

    // Copy at 0 ms, again at 1000 ms; still copied at 2000 and 2599 ms, and cleared at 2600 ms,
    // that is 1600 ms after the second copy.
    harness.scheduler.advance(1000ms);
    model.copy();
    harness.scheduler.advance(1000ms);
    EXPECT_TRUE(model.copied()) << "the second copy restarted the 1.6 s";
    harness.scheduler.advance(599ms);
    EXPECT_TRUE(model.copied());
    harness.scheduler.advance(1ms);
    EXPECT_FALSE(model.copied());
}

TEST_F(ExportSheetModelTest, TheResetOutlivingTheModelDoesNothing) {
    harness.make().copy();
    harness.model.reset();
    // Advancing past the reset with the model gone must run nothing and leave no timer pending.
    harness.scheduler.advance(2s);
    EXPECT_EQ(harness.scheduler.pending(), 0u);
}

TEST_F(ExportSheetModelTest, AChosenFolderIsShownAndHandedToTheEditor) {
    ExportSheetModel& model = harness.make();
    // The queued answer is what the chooser returns; without it the chooser counts as cancelled.
    harness.dialogs.answerFolder(std::filesystem::path("/home/ann/Shots"));
    model.chooseQuickSaveFolder();
    EXPECT_EQ(model.quickSaveFolder(), "/home/ann/Shots");
    EXPECT_EQ(editor.chosenFolders, std::vector<std::filesystem::path>{"/home/ann/Shots"});

    const auto& request = std::get<platform::ChooseFolderRequest>(harness.dialogs.requests().at(0));
    EXPECT_EQ(request.prompt, "Choose");
    EXPECT_EQ(request.message, "Ctrl+S saves straight into this folder, without asking.");
    EXPECT_EQ(request.folder, std::filesystem::path("/home/ann/Pictures"));
}

TEST_F(ExportSheetModelTest, CancellingTheFolderChooserChangesNothing) {
    ExportSheetModel& model = harness.make();
    model.chooseQuickSaveFolder();
    EXPECT_EQ(model.quickSaveFolder(), "/home/ann/Pictures");
    EXPECT_TRUE(editor.chosenFolders.empty());
}

// With knowsSizes off there is no target size to show, yet a request still goes out and its byte
// count is shown.
TEST_F(ExportSheetModelTest, WithoutAnEditorSizeThePreviewStillRenders) {
    editor.knowsSizes = false;
    ExportSheetModel& model = harness.make();
    model.refresh();
    EXPECT_FALSE(model.targetSize());
    editor.answerLatest(99);
    EXPECT_EQ(model.bytes(), 99);
}

TEST_F(ExportSheetModelTest, ResultsArrivingAfterTheModelIsGoneAreDropped) {
    harness.make().refresh();
    harness.model.reset();
    // The answer reaches a destroyed model; reaching SUCCEED without a crash is the whole check.
    editor.answerLatest();
    SUCCEED();
}

}  // namespace
}  // namespace pelmora::testing
