/*
 * Tests how EditorModel guards unsaved edits. confirmDiscard raises a warning alert only when a
 * shot holds edits that no copy or export of that exact state covers, and the chosen button
 * decides whether the action goes on. Replacing or clearing edited work shows a toast whose action
 * brings the whole earlier stage back. The toast appears only once the newer shot has rendered and
 * lasts six seconds, unless a newer offer or an arriving shot ends it. The fake alerts,
 * pasteboard, export sheet, scheduler and runner all come from the OutputServicesTest fixture.
 */
#include <functional>
#include <string>

#include "editor/model/OutputServicesTestSupport.h"
#include "intake/PreparedShot.h"
#include "intake/ScreenshotImage.h"

namespace pelmora::testing {
namespace {

// Adds nothing of its own: every fake and the model come from OutputServicesTest.
class UnsavedWorkTest : public OutputServicesTest {};

// The six reason constants the loops pass to confirmDiscard, so each check holds for every one of
// them.
const char* const reasons[] = {EditorModel::openReason,  EditorModel::pasteReason, EditorModel::dropReason,
                               EditorModel::clearReason, EditorModel::closeReason, EditorModel::quitReason};

TEST_F(UnsavedWorkTest, NothingIsAskedWithoutAShotOrWithoutChanges) {
    // With no shot loaded, confirmDiscard returns true without asking.
    for (const char* reason : reasons) EXPECT_TRUE(model->confirmDiscard(reason)) << reason;
    loadShot();
    // A loaded but unedited shot also proceeds silently; the next line proves no alert was raised
    // at all.
    for (const char* reason : reasons) EXPECT_TRUE(model->confirmDiscard(reason)) << reason;
    EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(UnsavedWorkTest, TheQuestionNamesWhatWouldLoseTheWorkAndOffersFourButtons) {
    editedShot(160, 100);
    // The answer is queued before the alert appears; index 3 is Cancel, so no copy or export
    // disturbs the check of the alert's text.
    alerts.answer(3);
    model->confirmDiscard(EditorModel::quitReason);

    ASSERT_EQ(alerts.shown().size(), 1u);
    const auto& alert = alerts.shown()[0];
    EXPECT_EQ(alert.style, platform::Alert::Style::warning);
    EXPECT_EQ(alert.message, "Save your changes first?");
    // The second sentence comes from the reason: quitReason yields "Quitting will lose them."
    EXPECT_EQ(alert.informativeText,
              "Your edits to this screenshot haven't been copied or exported yet. Quitting will lose them."
              "\n\nYour original screenshot stays as it is.");
    // Export… alone has the first flag set, Cancel alone the second, and Discard Changes alone the
    // third.
    const std::vector<platform::Alert::Button> buttons{{"Export…", true, false, false},
                                                       {"Copy", false, false, false},
                                                       {"Discard Changes", false, false, true},
                                                       {"Cancel", false, true, false}};
    EXPECT_EQ(alert.buttons, buttons);
}

TEST_F(UnsavedWorkTest, EveryAnswerDecidesWhetherTheActionGoesOn) {
    struct Case {
        std::optional<std::size_t> button;
        bool goesOn;
        bool opensExport;
        bool copies;
    };
    // Only Copy and Discard Changes let the action go on. Export… opens the sheet but still stops
    // it. A closed alert and an out-of-range index both behave like Cancel.
    const Case cases[] = {
        {0, false, true, false},               // Export…
        {1, true, false, true},                // Copy
        {2, true, false, false},               // Discard Changes
        {3, false, false, false},              // Cancel
        {std::nullopt, false, false, false},   // closed some other way
        {7, false, false, false},              // no such button
    };
    for (const char* reason : reasons) {
        for (const auto& c : cases) {
                        // Rebuilds the fixture for each of the 36 reason and answer pairs; the
                        // export sheet's record is cleared separately on the next line.
                        SetUp();
            exportSheet.shown.clear();
            editedShot(160, 100);
            // Baseline taken after editing, so the check counts only writes caused by the answer.
            const int writes = pasteboard.writeCount();
            // An unset button stands for an alert dismissed without pressing any button.
            c.button ? alerts.answer(*c.button) : alerts.answerClosed();

            // 99 in the failure message marks the dismissed case.
            EXPECT_EQ(model->confirmDiscard(reason), c.goesOn) << reason << " " << c.button.value_or(99);
            EXPECT_EQ(exportSheet.shown.size(), c.opensExport ? 1u : 0u) << reason;
            EXPECT_EQ(pasteboard.writeCount(), writes + (c.copies ? 1 : 0)) << reason;
            if (c.copies) {
                // rfind at position 0 checks that the toast text starts with this prefix.
                EXPECT_EQ(toastText().rfind("Copied — ", 0), 0u);
                // A finished copy covers the current state, so the work is no longer unsaved.
                EXPECT_FALSE(model->hasUnsavedWork());
            }
        }
    }
}

TEST_F(UnsavedWorkTest, AnOutputOfExactlyThisStateStillRunningCoversTheWork) {
    editedShot(160, 100);
    // The true flag leaves the copy queued in the runner; even pending, an output of exactly this
    // state already counts as covering it.
    model->copy(ExportPreset(), true);   // waits in the runner
    EXPECT_FALSE(model->isWorkAtRisk());
    EXPECT_TRUE(model->confirmDiscard(EditorModel::closeReason));
    EXPECT_TRUE(alerts.shown().empty());

    // Because nothing was at risk, replacing the shot makes no offer to bring it back.
    model->loadNewerShot(PreparedShot::prepare(solidImage(50, 50, {9, 9, 9, 255}), false), "new",
                         EditorModel::newScreenshotReplacedText);
    EXPECT_FALSE(toastOffersUndo());
}

TEST_F(UnsavedWorkTest, AnOutputOfAnEarlierStateDoesNotCoverLaterEdits) {
    editedShot(160, 100);
    model->copy(ExportPreset(), true);
    // Changing padding by 5 moves the state away from the one being copied, so the work is at risk
    // again.
    slide(model->settings().padding + 5);
    EXPECT_TRUE(model->isWorkAtRisk());
}

TEST_F(UnsavedWorkTest, ANewerShotOverEditsOffersToBringTheWholeStageBack) {
    const auto earlier = editedShot(160, 100);
    model->setSourceName(std::string("earlier"));
    model->setTiltBeforeFlat(TiltSettings{1, 2, 3, 2.2});
    model->setSmallShotTilted(true);
    // Reference stage captured before replacement; the restored stage must match it field for
    // field.
    const auto before = model->makeStageSnapshot();

    const auto newer = solidImage(90, 60, {1, 1, 1, 255});
    model->loadNewerShot(PreparedShot::prepare(newer, false), "newer", EditorModel::newScreenshotReplacedText);
    EXPECT_TRUE(model->source()->isSameObject(newer));
    EXPECT_EQ(model->sourceName(), "newer");
    // The replacement notice waits for the newer shot's render to finish.
    EXPECT_NE(toastText(), EditorModel::newScreenshotReplacedText) << "said before the newer shot is shown";
    finishAllRenders();
    EXPECT_EQ(toastText(), EditorModel::newScreenshotReplacedText);
    ASSERT_TRUE(toastOffersUndo());

    // 5900ms is still inside the six-second window.
    scheduler.advance(5900ms);
    ASSERT_TRUE(model->toast());
    model->toast()->action();
    EXPECT_TRUE(model->source()->isSameObject(earlier));
    EXPECT_EQ(model->sourceName(), "earlier");
    EXPECT_EQ(model->settings(), before->settings);
    EXPECT_EQ(model->pins(), before->pins);
    EXPECT_EQ(model->savedSettings(), before->savedSettings);
    EXPECT_EQ(model->tiltBeforeFlat(), before->tiltBeforeFlat);
    EXPECT_TRUE(model->smallShotTilted());
    // Restoring brings the unsaved flag back but leaves no undo history.
    EXPECT_TRUE(model->hasUnsavedWork());
    EXPECT_FALSE(model->canUndo());
    // The newer shot had no edits, so nothing offers to swap back.
    EXPECT_NE(toastText(), "Earlier screenshot back");
}

TEST_F(UnsavedWorkTest, TheOfferEndsAfterSixSeconds) {
    editedShot(160, 100);
    model->loadNewerShot(PreparedShot::prepare(solidImage(9, 9, {1, 1, 1, 255}), false), std::nullopt,
                         EditorModel::newScreenshotReplacedText);
    finishAllRenders();
    ASSERT_TRUE(toastOffersUndo());
    // At exactly six seconds the toast is gone.
    scheduler.advance(6s);
    EXPECT_FALSE(model->toast());
}

TEST_F(UnsavedWorkTest, UndoAndItsUndoSwapStagesWhileBothHoldEdits) {
    const auto earlier = editedShot(160, 100);
    const auto newer = solidImage(90, 60, {1, 1, 1, 255});
    model->loadNewerShot(PreparedShot::prepare(newer, false), "newer", EditorModel::newScreenshotReplacedText);
    finishAllRenders();
    // Editing the newer shot means both stages hold edits, so the swap back also offers its own
    // undo.
    slide(model->settings().padding + 7);
    const auto newerSettings = model->settings();

    model->toast()->action();
    EXPECT_TRUE(model->source()->isSameObject(earlier));
    finishAllRenders();
    // The restored earlier stage announces itself and can swap forward again.
    EXPECT_EQ(toastText(), "Earlier screenshot back");
    ASSERT_TRUE(toastOffersUndo());

    model->toast()->action();
    EXPECT_TRUE(model->source()->isSameObject(newer));
    EXPECT_EQ(model->settings(), newerSettings);
}

TEST_F(UnsavedWorkTest, OnlyANewerOfferEndsTheOffer) {
    editedShot(160, 100);
    model->loadNewerShot(PreparedShot::prepare(solidImage(9, 9, {1, 1, 1, 255}), false), std::nullopt,
                         EditorModel::newScreenshotReplacedText);
    finishAllRenders();
    // Plain notices and a copy's toast leave the undo offer in place.
    model->showPlainToast("just a notice");
    EXPECT_TRUE(toastOffersUndo());
    model->showToast(EditorToast::plain("Copied — 1 × 1"));
    EXPECT_TRUE(toastOffersUndo()) << "the copy's toast never hides the offer";
    slide(model->settings().padding + 3);
    // Clearing an edited stage makes a newer offer, which replaces the earlier one.
    model->clearShot();
    EXPECT_EQ(toastText(), "Screenshot cleared");
}

// Two new screenshots a second apart over edits, the second before the first one's picture:
// the offer to bring the edits back comes with the picture on stage, for its whole six seconds.
TEST_F(UnsavedWorkTest, TwoScreenshotsASecondApartKeepTheOfferToBringTheEditsBack) {
    const auto edited = editedShot(160, 100);
    const auto editedSettings = model->settings();
    model->loadNewerShot(PreparedShot::prepare(solidImage(9, 9, {1, 1, 1, 255}), false), "first",
                         EditorModel::newScreenshotReplacedText);
    // One second in, the first replacement's render is still pending.
    scheduler.advance(1s);   // its picture is still being drawn
    const auto second = solidImage(12, 8, {2, 2, 2, 255});
    model->loadNewerShot(PreparedShot::prepare(second, false), "second", EditorModel::newScreenshotReplacedText);
    // A copy toast shown before the render must not take the place of the pending offer.
    model->showToast(EditorToast::plain("Copied — 12 × 8"));   // as the watcher's copy says
    EXPECT_FALSE(model->toast()) << "said before the newer shot is shown";

    finishAllRenders();
    EXPECT_TRUE(model->source()->isSameObject(second));
    EXPECT_EQ(toastText(), EditorModel::newScreenshotReplacedText);
    ASSERT_TRUE(toastOffersUndo());
    // The six seconds count from when the offer appears after rendering, not from the first load,
    // so 5999ms still shows it.
    scheduler.advance(5999ms);
    ASSERT_TRUE(toastOffersUndo());
    model->toast()->action();
    EXPECT_TRUE(model->source()->isSameObject(edited));
    EXPECT_EQ(model->settings(), editedSettings);
    EXPECT_TRUE(model->hasUnsavedWork());
}

TEST_F(UnsavedWorkTest, ClearingEditsOffersUndoAndClearingUneditedWorkDoesNot) {
    const auto shot = editedShot(160, 100);
    model->clearShot();
    EXPECT_FALSE(model->source());
    EXPECT_EQ(toastText(), "Screenshot cleared");
    ASSERT_TRUE(toastOffersUndo());
    model->toast()->action();
    EXPECT_TRUE(model->source()->isSameObject(shot));

    // Second half: a fresh fixture where the cleared shot was never edited.
    SetUp();
    loadShot();
    model->clearShot();
    EXPECT_FALSE(model->source());
    // Nothing was lost, so no toast and no Undo.
    EXPECT_FALSE(model->toast());
}

// A shot that lands on the emptied stage while "Screenshot cleared" offers the edits back
// ends that offer: the stage is no longer empty, and its Undo would put the cleared shot over
// the newcomer with no way back to it. Its own news follows as on any stage.
TEST_F(UnsavedWorkTest, AShotLandingOnTheClearedStageEndsTheOfferOfTheClear) {
    struct Case {
        const char* name;
        std::function<void()> lands;
        std::string newcomer;
        std::string toast;
    };
    const Case cases[] = {
        {"a new screenshot",
         [this] {
             model->loadNewerShot(PreparedShot::prepare(solidImage(20, 12, {1, 2, 3, 255}), false), "newer",
                                  EditorModel::newScreenshotReplacedText);
         },
         "newer", ""},
        {"an opened file", [this] { model->loadImage(ScreenshotImage::Pasted::file(pngFile("Opened.png"))); },
         "Opened", "Screenshot beautified"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        editedShot(160, 100);
        model->clearShot();
        ASSERT_TRUE(toastOffersUndo());
        // The clear's offer is still live when the newcomer lands.
        scheduler.advance(1s);
        c.lands();
        // Runs the queued work so the newcomer's render completes before the checks.
        runner.runAll();
        EXPECT_EQ(model->sourceName(), c.newcomer);
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_FALSE(toastOffersUndo());
    }
}

}  // namespace
}  // namespace pelmora::testing
