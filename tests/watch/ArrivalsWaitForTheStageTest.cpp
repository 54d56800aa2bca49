// Screenshots that come while the export sheet or the unsaved-work question stands over the
// stage: the coordinator over a real editor model, its jobs and time by hand.
#include <chrono>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "platform/codecs/ImageIO.h"
#include "platform/desktop/Pasteboard.h"
#include "watch/WatchCoordinatorTestSupport.h"

namespace pelmora {
namespace {

using namespace std::chrono_literals;

class ArrivalsWaitForTheStageTest : public testing::WatchCoordinatorTest {
protected:
    // A screenshot the watcher reports, prepared and landed as far as the stage lets it; its name.
    std::string screenshotArrives(const std::string& time, int width = 579, int height = 405) {
        const auto file = screenshot(folder, time, width, height);
        coordinator->receiveScreenshot(file);
        runner.runAll();
        return file.stem().string();
    }

    // Undo on the offer on screen brings back the shot with its edits.
    void undoBrings(const platform::Image& shot, const BeautifySettings& settings) {
        ASSERT_TRUE(toastOffersUndo());
        model->toast()->action();
        EXPECT_TRUE(model->source()->isSameObject(shot));
        EXPECT_EQ(model->settings(), settings);
    }
};

TEST_F(ArrivalsWaitForTheStageTest, SaveWritesTheEditedShotAndTheScreenshotThatCameLandsAfterWithItsUndoOffer) {
    const auto edited = editedShot(640, 400);
    const auto editedSettings = model->settings();
    model->exportImage();
    ASSERT_EQ(exportSheet.shown.size(), 1u);
    const auto sizeLine = exportSheet.shown[0].sizeFor(ExportPreset());
    ASSERT_TRUE(sizeLine);

    const auto newcomer = screenshotArrives("09-41-07");
    EXPECT_TRUE(model->source()->isSameObject(edited)) << "the stage changed under the sheet";
    EXPECT_EQ(model->landingsWaiting(), 1u);
    EXPECT_EQ(editorShown, 0);
    scheduler.advance(10s);   // the sheet stays up a while

    exportSheet.end({ExportPreset(), ExportFormat::png, path("out.png")});
    ASSERT_EQ(model->background().outputs.size(), 1u);
    const OutputRequest request = model->background().outputs.begin()->second;
    EXPECT_TRUE(request.source.isSameObject(edited));
    EXPECT_EQ(request.settings, editedSettings);
    runner.runAll();

    const auto written = platform::ImageIO::decode(path("out.png"));
    EXPECT_EQ(written.width(), int(sizeLine->width));
    EXPECT_EQ(written.height(), int(sizeLine->height));
    EXPECT_EQ(model->sourceName(), newcomer);
    EXPECT_EQ(editorShown, 1);
    EXPECT_EQ(toastText(), EditorModel::newScreenshotReplacedText);
    scheduler.advance(5999ms);   // its six seconds start once it is on screen
    undoBrings(edited, editedSettings);
}

TEST_F(ArrivalsWaitForTheStageTest, TheSheetsCopyCopiesTheEditedShotWhileAScreenshotWaits) {
    const auto edited = editedShot(640, 400);
    model->exportImage();
    const auto square = ExportPreset::ratio(ExportRatio::square, 1);
    const auto sizeLine = exportSheet.shown[0].sizeFor(square);
    const auto newcomer = screenshotArrives("09-41-07");

    exportSheet.shown[0].onCopy(square);
    runner.runAll();
    const auto copied = platform::ImageIO::decode(pasteboard.contents().data.at(platform::Pasteboard::pngType));
    EXPECT_EQ(copied.width(), int(sizeLine->width));
    EXPECT_EQ(copied.height(), int(sizeLine->height));
    EXPECT_TRUE(model->source()->isSameObject(edited));

    exportSheet.end({square, ExportFormat::png, std::nullopt});
    runner.runAll();
    EXPECT_EQ(model->sourceName(), newcomer);
}

TEST_F(ArrivalsWaitForTheStageTest, OfScreenshotsUnderTheSheetOnlyTheNewestLands) {
    const auto edited = editedShot(640, 400);
    const auto editedSettings = model->settings();
    model->exportImage();
    screenshotArrives("09-41-07");
    const auto newest = screenshotArrives("09-41-09", 600, 420);
    EXPECT_EQ(model->landingsWaiting(), 2u);

    exportSheet.end({ExportPreset(), ExportFormat::png, std::nullopt});
    runner.runAll();
    EXPECT_EQ(model->sourceName(), newest);
    EXPECT_EQ(editorShown, 1) << "the older one landed too";
    EXPECT_EQ(toastText(), EditorModel::newScreenshotReplacedText);
    undoBrings(edited, editedSettings);
}

// The question as the editor bar's clear button asks it, a screenshot coming while it is up.
TEST_F(ArrivalsWaitForTheStageTest, AScreenshotUnderTheQuestionLandsAfterEachAnswer) {
    struct Case {
        const char* button;
        std::size_t answer;
        std::string toast;   // on screen once the screenshot has landed
        bool offersUndo;
    };
    const Case cases[] = {
        // The sheet it opens holds the screenshot back too, until it is cancelled.
        {"Export…", 0, EditorModel::newScreenshotReplacedText, true},
        // Copied and cleared: no work was left to offer back.
        {"Copy", 1, "", false},
        // The clear offers the edits back; the screenshot lands on the empty stage.
        {"Discard Changes", 2, "Screenshot cleared", true},
        {"Cancel", 3, EditorModel::newScreenshotReplacedText, true},
    };
    for (const auto& c : cases) {
        SetUp();
        editorShown = 0;
        const auto edited = editedShot(640, 400);
        const auto editedSettings = model->settings();
        std::string newcomer;
        alerts.answer(c.answer);
        alerts.whileShowing([&] {
            newcomer = screenshotArrives("09-41-07");
            EXPECT_TRUE(model->source()->isSameObject(edited)) << c.button << ": the stage changed under the question";
            scheduler.advance(10s);
        });
        if (model->confirmDiscard(EditorModel::clearReason)) model->clearShot();
        runner.runAll();
        if (exportSheet.pending) {
            EXPECT_TRUE(model->source()->isSameObject(edited)) << c.button << ": the stage changed under the sheet";
            exportSheet.end({ExportPreset(), ExportFormat::png, std::nullopt});
            runner.runAll();
        }

        EXPECT_EQ(model->sourceName(), newcomer) << c.button;
        EXPECT_EQ(editorShown, 1) << c.button;
        EXPECT_EQ(toastText(), c.toast) << c.button;
        EXPECT_EQ(toastOffersUndo(), c.offersUndo) << c.button;
        if (!c.offersUndo) continue;
        scheduler.advance(5999ms);   // the offer came up after the question, not under it
        undoBrings(edited, editedSettings);
    }
}

}  // namespace
}  // namespace pelmora
