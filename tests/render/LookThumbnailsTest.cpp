#include "render/LookThumbnails.h"

#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "render/RenderCache.h"
#include "render/RenderError.h"
#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using platform::Image;
using platform::ManualTaskRunner;
using platform::TaskPriority;
using testing::solidImage;

Look lookWithId(std::string id, TiltSettings tilt = {-10, 8, 0.6, 2.2}) {
    Look look = Look::builtIn().front();
    look.id = std::move(id);
    look.name = look.id;
    look.tilt = tilt;
    return look;
}

// A renderer that records what it was asked and answers with the screenshot it was given,
// so every published picture tells which run made it; looks named in `failing` fail.
struct FakeRenderer {
    struct Call {
        Image screenshot;
        BeautifySettings settings;
    };
    std::mutex mutex;
    std::vector<Call> calls;
    std::set<double> failingPadding;   // looks are told apart by their padding
    // How a failing look fails: by answering nothing or by throwing.
    enum class Failure { nothing, renderError, outOfMemory, unexpected };
    Failure failure = Failure::nothing;

    LookThumbnails::Renderer function() {
        return [this](const Image& screenshot, const BeautifySettings& settings) -> std::optional<Image> {
            std::lock_guard lock(mutex);
            calls.push_back({screenshot, settings});
            if (failingPadding.count(settings.padding)) {
                switch (failure) {
                case Failure::nothing: break;
                case Failure::renderError: throw RenderError::contextCreationFailed({1, 1});
                case Failure::outOfMemory: throw std::bad_alloc();
                case Failure::unexpected: throw 42;
                }
                return std::nullopt;
            }
            return screenshot;
        };
    }
};

class LookThumbnailsTest : public ::testing::Test {
protected:
    ManualTaskRunner runner;
    FakeRenderer renderer;
    std::vector<Look> looks;
    std::unique_ptr<LookThumbnails> thumbnails;
    int lookListCalls = 0;

    void SetUp() override {
        for (int i = 0; i < 4; ++i) {
            Look look = lookWithId("look-" + std::to_string(i));
            look.padding = 0.01 * (i + 1);
            looks.push_back(look);
        }
        thumbnails = std::make_unique<LookThumbnails>(
            runner,
            [this] {
                ++lookListCalls;
                return looks;
            },
            renderer.function());
    }

    // Runs main-thread work, then one background job, then the main-thread work it handed back.
    void step() {
        runner.runMain();
        ASSERT_TRUE(runner.runDetached());
        runner.runMain();
    }

    std::vector<std::string> publishedIds() const {
        std::vector<std::string> ids;
        for (const auto& [id, image] : thumbnails->images()) ids.push_back(id);
        return ids;
    }

    bool allFrom(const Image& screenshot) const {
        for (const auto& [id, image] : thumbnails->images()) {
            if (!image.isSameObject(screenshot)) return false;
        }
        return true;
    }
};

TEST(LookThumbnailsDownscale, ShrinksOnlyWhatIsTooWide) {
    struct Case {
        int width, height;
        int expectedWidth, expectedHeight;
        bool same;
    };
    const Case cases[] = {
        {220, 50, 220, 50, true},      // exactly the limit: the image itself
        {100, 80, 100, 80, true},
        {200, 4000, 200, 4000, true},  // only the width counts
        {1000, 600, 220, 132, false},
        {1000, 1, 220, 1, false},      // never 0 rows
        {221, 100, 220, 100, false},   // 99.55 rounds up
        {440, 3, 220, 2, false},       // 1.5 rounds away from zero
    };
    for (const Case& c : cases) {
        const Image image = solidImage(c.width, c.height, {40, 80, 120, 255});
        const auto shrunk = LookThumbnails::downscaled(image, LookThumbnails::shrunkWidth);
        ASSERT_TRUE(shrunk) << c.width << "x" << c.height;
        EXPECT_EQ(shrunk->width(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(shrunk->height(), c.expectedHeight) << c.width << "x" << c.height;
        EXPECT_EQ(shrunk->isSameObject(image), c.same) << c.width << "x" << c.height;
        const platform::Pixel8 middle = shrunk->pixel(shrunk->width() / 2, shrunk->height() / 2);
        EXPECT_NEAR(middle.r, 40, 1);
        EXPECT_NEAR(middle.g, 80, 1);
        EXPECT_NEAR(middle.b, 120, 1);
        EXPECT_EQ(middle.a, 255);
    }
}

TEST_F(LookThumbnailsTest, RendersEachLookInTurnAtUtilityPriorityAndPublishesEach) {
    QSignalSpy changes(thumbnails.get(), &LookThumbnails::imagesChanged);
    const Image screenshot = solidImage(1000, 600, {200, 30, 30, 255});
    thumbnails->refresh(screenshot, false, false);

    // Nothing happens on the caller's stack: the run starts from the main-thread queue.
    EXPECT_EQ(runner.waitingDetached(), 0u);
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_TRUE(thumbnails->hasTask());

    runner.runMain();   // the run starts and asks for the shrink
    ASSERT_EQ(runner.waitingPriorities(), std::deque<TaskPriority>{TaskPriority::utility});
    runner.runDetached();
    EXPECT_EQ(lookListCalls, 0);
    runner.runMain();   // the shrunk image arrives; the first render is asked for
    EXPECT_EQ(lookListCalls, 1);

    for (std::size_t i = 0; i < looks.size(); ++i) {
        // Strictly one render at a time, each at utility priority.
        ASSERT_EQ(runner.waitingPriorities(), std::deque<TaskPriority>{TaskPriority::utility}) << i;
        EXPECT_EQ(thumbnails->images().size(), i);
        runner.runDetached();
        ASSERT_EQ(renderer.calls.size(), i + 1);
        EXPECT_EQ(renderer.calls[i].settings.padding, looks[i].padding);
        EXPECT_EQ(renderer.calls[i].screenshot.width(), 220);
        EXPECT_EQ(renderer.calls[i].screenshot.height(), 132);
        // Published only back on the main thread.
        EXPECT_EQ(thumbnails->images().size(), i);
        runner.runMain();
        EXPECT_EQ(thumbnails->images().size(), i + 1);
        EXPECT_EQ(thumbnails->images().count(looks[i].id), 1u);
        EXPECT_EQ(changes.count(), int(i + 1));
    }
    EXPECT_EQ(runner.waitingDetached(), 0u);
    EXPECT_EQ(runner.waitingMain(), 0u);
    // The screenshot was shrunk once and every look got the same shrunk image.
    for (const auto& call : renderer.calls) EXPECT_TRUE(call.screenshot.isSameObject(renderer.calls[0].screenshot));
}

TEST_F(LookThumbnailsTest, PassesTheFlatFlagAndNoFrameToEveryLook) {
    looks = {lookWithId("tilted"), lookWithId("framed")};
    looks[1].frame = FrameStyle::window;   // a saved look keeps its own frame
    for (bool flat : {false, true}) {
        renderer.calls.clear();
        thumbnails->refresh(solidImage(50, 40, {0, 0, 0, 255}), flat, false);
        runner.runAll();
        ASSERT_EQ(renderer.calls.size(), 2u);
        const TiltSettings& tilt = renderer.calls[0].settings.tilt;
        if (flat) {
            EXPECT_EQ(tilt, TiltSettings::flat());
        } else {
            EXPECT_EQ(tilt, (TiltSettings{-10, 8, 0.6, 2.2}));
        }
        EXPECT_EQ(renderer.calls[0].settings.frame, FrameStyle::none);
        EXPECT_EQ(renderer.calls[1].settings.frame, FrameStyle::window);
    }
}

TEST_F(LookThumbnailsTest, KeepFlagLeavesOldThumbnailsUntilEachIsReplaced) {
    const Image first = solidImage(40, 30, {10, 10, 10, 255});
    const Image second = solidImage(40, 30, {90, 90, 90, 255});
    thumbnails->refresh(first, false, false);
    runner.runAll();
    ASSERT_EQ(thumbnails->images().size(), looks.size());

    QSignalSpy changes(thumbnails.get(), &LookThumbnails::imagesChanged);
    thumbnails->refresh(second, false, true);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(allFrom(first));

    step();   // shrink
    step();   // first look
    EXPECT_TRUE(thumbnails->images().at(looks[0].id).isSameObject(second));
    EXPECT_TRUE(thumbnails->images().at(looks[1].id).isSameObject(first));
    EXPECT_EQ(changes.count(), 1);

    // Without the flag the panel empties at once, with one change.
    thumbnails->refresh(first, false, false);
    EXPECT_TRUE(thumbnails->images().empty());
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(LookThumbnailsTest, KeptEntriesOfVanishedLooksStayUntilEmptied) {
    thumbnails->refresh(solidImage(40, 30, {0, 0, 0, 255}), false, false);
    runner.runAll();
    looks.pop_back();
    thumbnails->refresh(solidImage(40, 30, {0, 0, 0, 255}), false, true);
    runner.runAll();
    EXPECT_EQ(thumbnails->images().size(), 4u);
    thumbnails->refresh(solidImage(40, 30, {0, 0, 0, 255}), false, false);
    runner.runAll();
    EXPECT_EQ(thumbnails->images().size(), 3u);
}

TEST_F(LookThumbnailsTest, ANewerRefreshSilencesTheRunItReplaces) {
    const Image older = solidImage(40, 30, {10, 10, 10, 255});
    const Image newer = solidImage(60, 30, {90, 90, 90, 255});

    // The older run is cancelled at each point where it could still publish.
    enum class Point { beforeStart, duringShrink, duringRender, afterRenderBeforeDelivery };
    for (Point point : {Point::beforeStart, Point::duringShrink, Point::duringRender,
                        Point::afterRenderBeforeDelivery}) {
        thumbnails->clear();
        thumbnails->refresh(older, false, false);
        if (point != Point::beforeStart) runner.runMain();          // shrink queued
        if (point == Point::duringRender || point == Point::afterRenderBeforeDelivery) {
            runner.runDetached();
            runner.runMain();                                       // render of look 0 queued
        }
        if (point == Point::afterRenderBeforeDelivery) runner.runDetached();   // rendered, not delivered

        thumbnails->refresh(newer, false, true);
        bool olderShown = false;
        const auto watch = QObject::connect(thumbnails.get(), &LookThumbnails::imagesChanged, [&] {
            for (const auto& [id, image] : thumbnails->images()) olderShown |= image.isSameObject(older);
        });
        runner.runAll();
        QObject::disconnect(watch);
        EXPECT_FALSE(olderShown) << int(point);
        EXPECT_EQ(thumbnails->images().size(), looks.size()) << int(point);
        EXPECT_TRUE(allFrom(newer)) << int(point);
    }
}

TEST_F(LookThumbnailsTest, ClearWhileRenderingLeavesNothing) {
    thumbnails->refresh(solidImage(40, 30, {0, 0, 0, 255}), false, false);
    step();   // shrink
    step();   // look 0 published
    runner.runMain();
    ASSERT_EQ(runner.waitingDetached(), 1u);   // look 1 rendering

    QSignalSpy changes(thumbnails.get(), &LookThumbnails::imagesChanged);
    thumbnails->clear();
    EXPECT_FALSE(thumbnails->hasTask());
    EXPECT_TRUE(thumbnails->images().empty());
    EXPECT_EQ(changes.count(), 1);
    runner.runAll();
    EXPECT_TRUE(thumbnails->images().empty());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(renderer.calls.size(), 2u);   // no look after the cancelled one was started

    // Clearing what is already empty changes nothing.
    thumbnails->clear();
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(LookThumbnailsTest, AFailedRenderEndsTheRunThere) {
    using Failure = FakeRenderer::Failure;
    for (Failure failure : {Failure::nothing, Failure::renderError, Failure::outOfMemory, Failure::unexpected}) {
        const Image old = solidImage(40, 30, {10, 10, 10, 255});
        const Image fresh = solidImage(40, 30, {20, 20, 20, 255});
        renderer.failingPadding.clear();
        thumbnails->refresh(old, false, false);
        runner.runAll();

        renderer.calls.clear();
        renderer.failingPadding = {looks[2].padding};
        renderer.failure = failure;
        thumbnails->refresh(fresh, false, true);
        runner.runAll();
        EXPECT_EQ(renderer.calls.size(), 3u) << int(failure);   // nothing after the failing look
        EXPECT_TRUE(thumbnails->images().at(looks[0].id).isSameObject(fresh));
        EXPECT_TRUE(thumbnails->images().at(looks[1].id).isSameObject(fresh));
        EXPECT_TRUE(thumbnails->images().at(looks[2].id).isSameObject(old));
        EXPECT_TRUE(thumbnails->images().at(looks[3].id).isSameObject(old));

        // Without keeping, the failing look and all after it have no thumbnail at all.
        thumbnails->refresh(fresh, false, false);
        runner.runAll();
        EXPECT_EQ(publishedIds(), (std::vector<std::string>{looks[0].id, looks[1].id})) << int(failure);
    }
}

TEST_F(LookThumbnailsTest, AnOwnerThatIsGoneGetsNothingPublished) {
    thumbnails->refresh(solidImage(40, 30, {0, 0, 0, 255}), false, false);
    step();
    runner.runMain();
    ASSERT_EQ(runner.waitingDetached(), 1u);   // look 0 rendering
    thumbnails.reset();
    runner.runAll();   // the render finishes; its result finds no owner
    EXPECT_EQ(runner.waitingDetached(), 0u);
    EXPECT_EQ(renderer.calls.size(), 1u);
}

TEST(LookThumbnailsRender, EveryBuiltInLookGetsAThumbnailWithoutTheLayerCache) {
    // Renders of earlier tests in this process may still sit in the shared cache.
    RenderCache::shared().purge();
    ManualTaskRunner runner;
    LookThumbnails thumbnails(runner, [] { return Look::builtIn(); }, &LookThumbnails::renderThumbnail);
    const Image screenshot = testing::makeImage(1000, 600, testing::noise);
    thumbnails.refresh(screenshot, false, false);
    runner.runAll();
    ASSERT_EQ(thumbnails.images().size(), Look::builtIn().size());
    for (const Look& look : Look::builtIn()) {
        const Image& image = thumbnails.images().at(look.id);
        // At scale 1 the canvas holds the 220-pixel-wide shot and its margins.
        EXPECT_GE(image.width(), 220) << look.id;
        EXPECT_GE(image.height(), 132) << look.id;
    }
    EXPECT_EQ(RenderCache::shared().counts().layers, 0u);
    EXPECT_EQ(RenderCache::shared().counts().surfaces, 0u);
}

}  // namespace
}  // namespace pelmora
