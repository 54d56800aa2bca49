// Screenshots that come while the export sheet or the unsaved-work question stands over the
// stage: the coordinator over a real editor model, its jobs and time by hand.
#include <chrono>
#include <cstddef>
#include <optional>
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

// Save… while a screenshot waits: the file is written from what the sheet shows, and the
// export's answer (its success with Show in Folder, or its failure) is seen for its whole
// lifetime on the stage it speaks of before the screenshot lands with its Undo offer. So it
// goes whether the screenshot was ready or still being read when Save… was pressed.
TEST_F(ArrivalsWaitForTheStageTest, SavesAnswerIsSeenBeforeTheScreenshotThatCameLandsWithItsUndoOffer) {
    struct Case {
        const char* name;
        const char* file;                 // in the test's folder
        bool readBeforeSave;              // else still being read when Save… is pressed
        std::string answer;               // the toast after the write
        std::chrono::milliseconds lifetime;
    };
    const Case cases[] = {
        {"written", "out.png", true, "Exported out.png", 6000ms},
        {"written while the screenshot is still read", "out.png", false, "Exported out.png", 6000ms},
        {"failed", "missing/out.png", true, "", 1600ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        editorShown = 0;
        const auto edited = editedShot(640, 400);
        const auto editedSettings = model->settings();
        const auto sheetsBefore = exportSheet.shown.size();
        model->exportImage();
        ASSERT_EQ(exportSheet.shown.size(), sheetsBefore + 1);
        const auto sizeLine = exportSheet.shown.back().sizeFor(ExportPreset());
        ASSERT_TRUE(sizeLine);

        const auto file = screenshot(folder, "09-41-07", 579, 405);
        coordinator->receiveScreenshot(file);
        if (c.readBeforeSave) {
            runner.runAll();
            EXPECT_EQ(model->landingsWaiting(), 1u);
        }
        EXPECT_TRUE(model->source()->isSameObject(edited)) << "the stage changed under the sheet";
        scheduler.advance(10s);   // the sheet stays up a while

        exportSheet.end({ExportPreset(), ExportFormat::png, path(c.file)});
        ASSERT_EQ(model->background().outputs.size(), 1u);
        const OutputRequest request = model->background().outputs.begin()->second;
        EXPECT_TRUE(request.source.isSameObject(edited));
        EXPECT_EQ(request.settings, editedSettings);
        runner.runAll();

        ASSERT_TRUE(model->toast());
        if (c.answer.empty()) {
            EXPECT_TRUE(model->toast()->isFailure) << toastText();
        } else {
            EXPECT_EQ(toastText(), c.answer);
            EXPECT_EQ(model->toast()->actionTitle, "Show in Folder");
            const auto written = platform::ImageIO::decode(path(c.file));
            EXPECT_EQ(written.width(), int(sizeLine->width));
            EXPECT_EQ(written.height(), int(sizeLine->height));
        }
        const std::string answer = toastText();
        scheduler.advance(c.lifetime - 1ms);
        runner.runAll();
        EXPECT_EQ(toastText(), answer) << "the answer went before its time";
        EXPECT_TRUE(model->source()->isSameObject(edited)) << "the screenshot landed under the answer";
        EXPECT_EQ(editorShown, 0);

        scheduler.advance(1ms);
        runner.runAll();
        EXPECT_EQ(model->sourceName(), file.stem().string());
        EXPECT_EQ(editorShown, 1);
        EXPECT_EQ(toastText(), EditorModel::newScreenshotReplacedText);
        scheduler.advance(5999ms);   // its six seconds start once it is on screen
        undoBrings(edited, editedSettings);
    }
}

// With nothing waiting for the stage, the sheet lets go of it as it ends: a file opened or a
// screenshot taken while the export is written lands at once.
TEST_F(ArrivalsWaitForTheStageTest, WithNothingWaitingTheStageIsFreeOnceTheSheetHasEnded) {
    editedShot(640, 400);
    model->exportImage();
    exportSheet.end({ExportPreset(), ExportFormat::png, path("out.png")});
    EXPECT_FALSE(model->isStageHeld());
    EXPECT_EQ(model->background().outputs.size(), 1u);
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
        // The screenshot lands on the emptied stage, and the clear's offer gives way to it:
        // its Undo would put the discarded shot over the newcomer, with no way back to that.
        {"Discard Changes", 2, "", false},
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

// Closing the editor with unsaved edits, a screenshot coming while the question is up: after
// Discard Changes the editor closes, and the screenshot goes on as if it came just after, so
// the editor opens with it. A file that was being read before the question is the closing
// editor's own and is dropped in silence.
TEST_F(ArrivalsWaitForTheStageTest, AScreenshotUnderTheQuestionOfClosingOpensTheEditorOnceItHasClosed) {
    struct Case {
        const char* name;
        bool fileReadBeforeTheQuestion;
        bool screenshotUnderTheQuestion;
        std::optional<std::string> onStage;   // once all has landed; none: the editor stays closed
    };
    const Case cases[] = {
        {"a screenshot under the question", false, true, "Screenshot from 2026-12-14 09-41-07"},
        {"a file read before the question", true, false, std::nullopt},
        {"both", true, true, "Screenshot from 2026-12-14 09-41-07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        editorShown = 0;
        editedShot(640, 400);
        if (c.fileReadBeforeTheQuestion) model->loadImage(ScreenshotImage::Pasted::file(pngFile("Opened.png")));
        alerts.answer(2);   // Discard Changes
        alerts.whileShowing([&] {
            if (c.screenshotUnderTheQuestion) screenshotArrives("09-41-07");
        });
        ASSERT_TRUE(model->confirmDiscard(EditorModel::closeReason));
        // What the editor window does as it closes.
        model->cancelArrivals();
        model->clear();
        runner.runAll();

        EXPECT_EQ(model->sourceName(), c.onStage);
        EXPECT_EQ(editorShown, c.onStage ? 1 : 0);
        EXPECT_FALSE(toastOffersUndo()) << "the discarded edits were offered back";
        if (!c.onStage) {
            EXPECT_FALSE(model->toast()) << toastText();
        }
    }
}

}  // namespace
}  // namespace pelmora
