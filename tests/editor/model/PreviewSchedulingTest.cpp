/*
 * Tests how the editor model schedules preview renders. Each settings change bumps a render
 * generation and starts a fast-lane render at once; after a 140 ms settle delay, which each change
 * restarts, it starts a settled-lane render. Each lane keeps a count of renders in flight and at
 * most one waiting request. Tests move the fake scheduler clock and run the runner's detached and
 * main queues by hand to control when renders start and finish. They also call finishRender and
 * launchRender directly to check that stale, replaced, failed or orphaned results are dropped
 * while still freeing their slots.
 */
#include <cmath>
#include <limits>

#include <QSignalSpy>

#include "editor/model/EditorModelTestSupport.h"

namespace pelmora::testing {
namespace {

using Lane = EditorModel::Lane;
using platform::Image;

class PreviewScheduling : public EditorModelTest {
protected:
    // Builds a result to hand to finishRender directly. The generation decides whether it is newer
    // than what is shown; sameShot false uses a different 10×10 image, like a result for a
    // replaced shot.
    RenderRequest request(qint64 generation, bool sameShot = true) {
        RenderRequest r;
        r.source = sameShot ? *model->source() : solidImage(10, 10, {1, 2, 3, 255});
        r.settings = model->settings();
        r.bounds = {100, 100};
        r.generation = generation;
        return r;
    }
    // A tiny result whose pixels never matter, only whether the preview switches to it.
    Image image() { return solidImage(2, 2, {9, 9, 9, 255}); }
};

TEST_F(PreviewScheduling, WithoutAShotNothingIsScheduledNotEvenAGeneration) {
    // With no shot, scheduleRender returns before bumping the generation, so it stays 0 and no
    // work is queued.
    model->scheduleRender(false, false);
    EXPECT_EQ(model->renderGeneration(), 0);
    EXPECT_EQ(runner.waitingDetached(), 0u);
    EXPECT_FALSE(model->isRendering());
}

TEST_F(PreviewScheduling, ChangeLaunchesAFastRenderAtOnceAndTheSettledOneAfterTheSettleDelay) {
    loadShot();
    slide(0.2);
    EXPECT_EQ(model->fastLane().inFlight, 1);
    EXPECT_EQ(model->settledLane().inFlight, 0);
    EXPECT_TRUE(model->isRendering());
    // The settled render starts exactly 140 ms after the change: none at 139 ms, one at 140.
    scheduler.advance(139ms);
    EXPECT_EQ(model->settledLane().inFlight, 0);
    scheduler.advance(1ms);
    EXPECT_EQ(model->settledLane().inFlight, 1);
}

TEST_F(PreviewScheduling, BurstKeepsTwoFastRendersOnlyTheNewestWaitingAndOneSettledRequest) {
    loadShot();
    for (int i = 1; i <= 10; ++i) {
        slide(0.01 * i);
        scheduler.advance(16ms);   // each change restarts the settle delay
        // The fast lane never holds more than two in flight; later changes replace its single
        // waiting request instead of queueing.
        EXPECT_LE(model->fastLane().inFlight, 2);
        EXPECT_EQ(model->settledLane().inFlight, 0);
    }
    ASSERT_TRUE(model->fastLane().waiting);
    EXPECT_EQ(model->fastLane().waiting->generation, model->renderGeneration());
    // The tenth slide set the padding to 0.01 × 10 = 0.1, so the waiting request is the newest
    // change.
    EXPECT_EQ(model->fastLane().waiting->settings.padding, 0.1);

    // 16 ms after the last change plus 124 ms makes up the full 140 ms settle delay.
    scheduler.advance(124ms);
    EXPECT_EQ(model->settledLane().inFlight, 1);
    EXPECT_EQ(runner.waitingDetached(), 3u);   // two fast, one settled; eight were never rendered
}

TEST_F(PreviewScheduling, NewestChangeEndsOnStageOnceEverythingFinishes) {
    loadShot();
    for (int i = 1; i <= 5; ++i) slide(0.01 * i);
    finishAllRenders();
    EXPECT_EQ(model->shownGeneration(), model->renderGeneration());
    EXPECT_FALSE(model->isRendering());
    // The last call the renderer received carries padding 0.05 from the fifth slide.
    EXPECT_EQ(renderer.calls.back().settings.padding, 0.05);
}

TEST_F(PreviewScheduling, OlderFastResultArrivingAfterANewerOneIsDiscardedButFreesItsSlot) {
    loadShot();
    const auto before = model->fastLane().inFlight;
    // A fast result two generations ahead is shown. A result one generation behind that is
    // ignored, yet both release their in-flight count, hence before - 2.
    model->finishRender(request(model->shownGeneration() + 2), Lane::fast, image());
    const auto shown = model->preview();
    const auto generation = model->shownGeneration();
    model->finishRender(request(generation - 1), Lane::fast, image());
    EXPECT_TRUE(model->preview()->isSameObject(*shown));
    EXPECT_EQ(model->shownGeneration(), generation);
    EXPECT_EQ(model->fastLane().inFlight, before - 2);
}

TEST_F(PreviewScheduling, SettledResultReplacesTheFastResultOfTheSameChangeAndNotTheOtherWayRound) {
    loadShot();
    slide(0.3);
    const auto generation = model->renderGeneration();
    finishOneRender();   // the fast render
    EXPECT_EQ(model->shownGeneration(), generation);
    scheduler.advance(140ms);
    finishOneRender();   // the settled render
    const auto settled = model->preview();
    // Settled renders fit a bound 2600 pixels wide with unbounded height, and the scale derived
    // from that bound must be the one the renderer got.
    const RenderRequest settledRequest{*model->source(), model->settings(),
                                       {2600, std::numeric_limits<double>::infinity()}, generation, false};
    EXPECT_EQ(renderer.calls.back().scale, settledRequest.scale());
    // A fast result of the same generation arriving after the settled one does not replace it.
    model->finishRender(request(generation), Lane::fast, image());
    EXPECT_TRUE(model->preview()->isSameObject(*settled));
}

TEST_F(PreviewScheduling, SettledRequestThatWaitedIsDroppedWhenANewerChangeCameMeanwhile) {
    loadShot();
    model->scheduleRender(false, false);   // its settled render starts
    model->scheduleRender(false, false);   // its settled request waits
    const auto waiting = model->renderGeneration();
    ASSERT_TRUE(model->settledLane().waiting);
    EXPECT_EQ(model->settledLane().waiting->generation, waiting);
    model->scheduleRender(true, false);    // newer: its settled request is still settling
    renderer.calls.clear();

    runner.runDetached();   // the first fast render
    runner.runDetached();   // the running settled render
    // Delivering the finished renders frees the settled lane. The waiting request is now older
    // than the newest generation, so it is dropped instead of launched.
    runner.runMain();
    EXPECT_EQ(model->settledLane().inFlight, 0);
    EXPECT_FALSE(model->settledLane().waiting);
    // Only the newest change's settled render starts, once its settle delay has passed.
    scheduler.advance(140ms);
    EXPECT_EQ(model->settledLane().inFlight, 1);
    runner.runAll();
    // Three fast renders and two settled ones: the stale request never reached the renderer.
    EXPECT_EQ(renderer.calls.size(), 5u);
}

TEST_F(PreviewScheduling, StaleSettledRequestIsNotLaunched) {
    loadShot();
    model->scheduleRender(true, false);
    const auto stale = request(model->renderGeneration() - 1);
    const auto running = model->settledLane().inFlight;
    // launchRender checks the generation first: a settled request one generation behind neither
    // starts nor takes the waiting slot.
    model->launchRender(stale, Lane::settled);
    EXPECT_EQ(model->settledLane().inFlight, running);
    EXPECT_FALSE(model->settledLane().waiting);
}

TEST_F(PreviewScheduling, ResultOfAReplacedShotIsNeverShownWhateverItsGeneration) {
    loadShot();
    const auto before = model->preview();
    slide(0.25);
    const auto next = solidImage(500, 300, {90, 80, 70, 255});
    // The 0.25 padding change is still rendering for the old shot, so its result must not replace
    // the preview.
    model->loadShot(next, next, true);
    finishOneRender();   // the change to the first shot
    EXPECT_TRUE(model->preview()->isSameObject(*before));
    finishAllRenders();
    // Renders for the new shot are accepted, bringing the shown generation up to date.
    EXPECT_EQ(model->shownGeneration(), model->renderGeneration());
}

TEST_F(PreviewScheduling, RenderRunningWhenTheStageIsClearedFinishesWithoutAPreview) {
    loadShot();
    slide(0.3);
    // Clearing the stage turns off the rendering flag and the pending settle at once; renders
    // already running finish into nothing.
    model->clear();
    EXPECT_FALSE(model->isRendering());
    EXPECT_FALSE(model->isSettlePending());
    runner.runAll();
    // Advancing past the settle delay shows that no settled render brings a preview back.
    scheduler.advance(1s);
    EXPECT_FALSE(model->preview());
    EXPECT_FALSE(model->isRendering());
    EXPECT_EQ(model->fastLane().inFlight, 0);
}

TEST_F(PreviewScheduling, IsRenderingStaysOnUntilTheLastRenderFinishesAcceptedOrNot) {
    loadShot();
    slide(0.1);
    slide(0.2);
    // The spy starts after both changes, so it counts only the final switch off.
    QSignalSpy spy(model.get(), &EditorModel::isRenderingChanged);
    finishOneRender();
    EXPECT_TRUE(model->isRendering());
    // The remaining renders fail, yet isRendering turns off once, when the last one has finished.
    renderer.fails = true;
    finishAllRenders();
    EXPECT_FALSE(model->isRendering());
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(PreviewScheduling, FailedRenderLeavesThePreviewAndFreesItsSlot) {
    loadShot();
    const auto shown = model->preview();
    // Failures from this change leave the earlier preview in place and release the slots of both
    // lanes.
    renderer.fails = true;
    slide(0.4);
    finishAllRenders();
    EXPECT_TRUE(model->preview()->isSameObject(*shown));
    EXPECT_EQ(model->fastLane().inFlight, 0);
    EXPECT_EQ(model->settledLane().inFlight, 0);
}

TEST_F(PreviewScheduling, RenderThatThrowsCountsAsNoImage) {
    auto s = services();
    // A render that throws is treated like one that returns no image: no preview, and rendering
    // ends.
    s.render = [](const Image&, const BeautifySettings&, double) -> std::optional<Image> {
        throw std::runtime_error("no bitmap");
    };
    model = std::make_unique<EditorModel>(s);
    const auto shot = solidImage(300, 200, {1, 2, 3, 255});
    model->loadShot(shot, shot, false);
    finishAllRenders();
    EXPECT_FALSE(model->preview());
    EXPECT_FALSE(model->isRendering());
}

TEST_F(PreviewScheduling, ResultForAModelThatIsGoneIsDropped) {
    loadShot();
    slide(0.5);
    // Destroys the model while a render is queued; the test passes if running the work and timers
    // afterwards does not crash.
    model.reset();
    runner.runAll();   // the finished render finds nobody to hand its image to
    scheduler.advance(1s);
    SUCCEED();
}

TEST_F(PreviewScheduling, QuickRequestsFitEightHundredPixelsAndOthersTheStage) {
    loadShot();
    renderer.calls.clear();
    // A true second argument renders to fit 800 pixels wide; false uses the 2600-pixel stage
    // bound, as the two scales below show.
    model->scheduleRender(false, true);
    model->scheduleRender(false, false);
    runner.runAll();
    ASSERT_GE(renderer.calls.size(), 2u);
    const auto inf = std::numeric_limits<double>::infinity();
    const auto& source = *model->source();
    EXPECT_DOUBLE_EQ(renderer.calls[0].scale,
                     (RenderRequest{source, model->settings(), {800, inf}, 0, false}.scale()));
    EXPECT_DOUBLE_EQ(renderer.calls[1].scale,
                     (RenderRequest{source, model->settings(), {2600, inf}, 0, false}.scale()));
}

// One resize case: the size reported, the size the model should keep, and whether a new render
// should be scheduled.
struct StageCase {
    platform::Size reported;
    platform::Size stored;
    bool schedules;
};

class StageSizes : public PreviewScheduling, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StageSizes, StageSizeIsStoredRoundedUpOnlyForARealChange) {
    loadShot();
    model->stageSizeChanged({800, 600});
    const auto generation = model->renderGeneration();
    // Starts from 800×600; the generation advances only in the cases where the stored size
    // changes.
    model->stageSizeChanged(GetParam().reported);
    EXPECT_EQ(model->stageSize(), GetParam().stored);
    EXPECT_EQ(model->renderGeneration(), GetParam().schedules ? generation + 1 : generation);
}

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// 800.4 is kept as 800 with no new render, and 801.2 is kept as 802 with one. Zero, negative,
// infinite and NaN sizes are ignored, leaving 800×600.
INSTANTIATE_TEST_SUITE_P(EditorModel, StageSizes,
                         ::testing::Values(StageCase{{800.4, 600}, {800, 600}, false},
                                           StageCase{{801.2, 600}, {802, 600}, true},
                                           StageCase{{800, 0}, {800, 600}, false},
                                           StageCase{{-5, 600}, {800, 600}, false},
                                           StageCase{{inf, 600}, {800, 600}, false},
                                           StageCase{{800, nan}, {800, 600}, false}));

}  // namespace
}  // namespace pelmora::testing
