/*
 * Tests BackgroundBooks, which numbers arrivals and copies, prepares arriving images on a task
 * runner, and tracks running outputs with their pins and the callbacks waiting for outputs to end.
 * A preparation runs its loader detached and delivers its outcome on the main thread, and
 * ManualTaskRunner lets the tests run each phase separately. An arrival number is overtaken by a
 * newer arrival (superseded) or by a cancel (cancelled), and whichever of these came last decides
 * the kind. The last test counts how many times each operation emits changed.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "editor/model/BackgroundBooks.h"
#include "export/OutputRequest.h"
#include "platform/tasks/Tasks.h"
#include "render/SyntheticImages.h"

namespace pelmora::testing {
namespace {

using Kind = ArrivalOutcome::Kind;

class BackgroundBooksTest : public ::testing::Test {
protected:
    platform::ManualTaskRunner runner;
    std::unique_ptr<BackgroundBooks> books = std::make_unique<BackgroundBooks>();
    // Tests may replace this before calling loads or request, since both read it at call time.
    platform::Image image = solidImage(10, 10, {1, 2, 3, 255});

    ImageLoader loads(std::optional<std::string> name) {
        // Copies the image as it is now, so later reassigning `image` does not change a loader
        // already built.
        return [image = image, name] { return LoadedImage{image, name}; };
    }

    // Prepares arrival `number` and keeps its outcome, once delivered.
    void prepare(std::int64_t number, ImageLoader loader, bool balance = false) {
        books->prepare(runner, number, std::move(loader), balance,
                       [this](ArrivalOutcome outcome) { outcomes.push_back(std::move(outcome)); });
    }
    std::vector<ArrivalOutcome> outcomes;

    OutputRequest request() const { return {image, BeautifySettings::standard(), ExportPreset(), ExportFormat::png}; }
};

TEST_F(BackgroundBooksTest, AnArrivalIsOvertakenByANewerOneOrByACancel) {
    const struct {
        const char* name;
        const char* after;   // what happens once the arrival took its number: n(ew), c(ancel)
        std::optional<Kind> overtaking;
    } cases[] = {
        {"still the newest", "", std::nullopt},
        {"a newer arrival", "n", Kind::superseded},
        {"cancelled", "c", Kind::cancelled},
        {"a newer arrival, then cancelled", "nc", Kind::cancelled},
        {"cancelled, then a newer arrival", "cn", Kind::superseded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case takes a fresh number newer than every earlier case's, so earlier cases' events
        // do not touch it.
        const auto number = books->nextArrival();
        for (const char* step = c.after; *step; ++step) {
            if (*step == 'n') {
                books->nextArrival();
            } else {
                books->cancelArrivals();
            }
        }
        // The latest event wins: "nc" ends cancelled, "cn" ends superseded.
        EXPECT_EQ(books->overtaking(number), c.overtaking);
    }
}

TEST_F(BackgroundBooksTest, APreparationEndsReadyUnreadableOrOvertaken) {
    const struct {
        const char* name;
        ImageLoader loader;
        bool newerArrival;
        Kind kind;
    } cases[] = {
        {"decoded", loads("watched"), false, Kind::ready},
        {"nothing decoded", [] { return std::optional<LoadedImage>(); }, false, Kind::unreadable},
        {"the job failed outright",
         []() -> std::optional<LoadedImage> { throw std::runtime_error("out of memory"); }, false, Kind::unreadable},
        {"overtaken while it ran", loads("watched"), true, Kind::superseded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        prepare(books->nextArrival(), c.loader);
        // The preparing count rises as soon as the preparation is queued.
        EXPECT_EQ(books->work().preparing, 1);
        // Runs only the loader; the outcome is delivered at runMain.
        runner.runDetached();
        // A newer arrival after the load finished but before delivery still makes the outcome
        // superseded.
        if (c.newerArrival) books->nextArrival();
        EXPECT_TRUE(outcomes.empty()) << "delivered on the main thread only";
        runner.runMain();
        // The count drops back even when the loader threw.
        EXPECT_EQ(books->work().preparing, 0) << "however it ended";
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, c.kind);
        // Only a ready outcome carries a shot.
        EXPECT_EQ(outcomes[0].shot.has_value(), c.kind == Kind::ready);
    }
}

TEST_F(BackgroundBooksTest, AReadyArrivalCarriesItsNameAndIsBalancedOnlyWhenAsked) {
    // Content in a white margin far wider on the left: balancing trims it.
    image = makeImage(400, 200, [](int x, int y) {
        return inside(x, y, 120, 20, 380, 180) ? noise(x, y) : platform::Pixel8{255, 255, 255, 255};
    });
    for (const bool balance : {false, true}) {
        SCOPED_TRACE(balance);
        outcomes.clear();
        prepare(books->nextArrival(), loads("watched"), balance);
        runner.runAll();
        ASSERT_EQ(outcomes.size(), 1u);
        ASSERT_TRUE(outcomes[0].shot);
        EXPECT_EQ(outcomes[0].name, "watched");
        EXPECT_TRUE(outcomes[0].shot->original.isSameObject(image));
        // The original is always the loaded image itself. The balanced image is that same object
        // only when no balancing was asked for.
        EXPECT_EQ(outcomes[0].shot->balanced.isSameObject(image), !balance);
    }
}

TEST_F(BackgroundBooksTest, PreparationRunsAtUserInitiatedPriority) {
    prepare(books->nextArrival(), loads("shot"));
    // Exactly one task waits, at userInitiated priority.
    EXPECT_EQ(runner.waitingPriorities(), std::deque{platform::TaskPriority::userInitiated});
}

TEST_F(BackgroundBooksTest, APreparationEndingAfterTheBooksAreGoneIsDropped) {
    prepare(books->nextArrival(), loads("shot"));
    runner.runDetached();
    // Destroyed between the detached and main phases, so the delivery must not reach the callback.
    books.reset();
    runner.runMain();
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(BackgroundBooksTest, OnlyTheNewestCopyCounts) {
    const auto first = books->nextCopy();
    EXPECT_TRUE(books->isNewestCopy(first));
    const auto second = books->nextCopy();
    EXPECT_FALSE(books->isNewestCopy(first));
    EXPECT_TRUE(books->isNewestCopy(second));
    // The books record the newest copy number.
    EXPECT_EQ(books->work().copy, second);
}

TEST_F(BackgroundBooksTest, EachOutputKeepsItsPinsUntilItEnds) {
    const EditorPins copied{true, false, 1, 0, 0, false};
    const EditorPins exported{false, true, 2, 0, 4, false};
    const QUuid copy = books->beginOutput(request(), copied);
    const QUuid save = books->beginOutput(request(), exported);
    // Each output gets a fresh id.
    ASSERT_NE(copy, save);
    EXPECT_EQ(books->outputPins().at(copy), copied);
    EXPECT_EQ(books->outputPins().at(save), exported);
    EXPECT_EQ(books->work().outputs.size(), 2u);

    // Ending one output removes only its pins and its entry.
    books->endOutput(copy);
    EXPECT_FALSE(books->outputPins().contains(copy));
    EXPECT_EQ(books->outputPins().at(save), exported);
    EXPECT_EQ(books->work().outputs.count(save), 1u);
}

TEST_F(BackgroundBooksTest, WhoWaitsIsCalledInOrderWhenTheLastOutputEndsAndAtOnceWhenNoneRuns) {
    std::vector<int> calls;
    books->whenOutputsEnd([&] { calls.push_back(0); });
    // With no output running, the waiter is called at once and not stored.
    EXPECT_EQ(calls, std::vector{0});

    const QUuid first = books->beginOutput(request(), {});
    const QUuid second = books->beginOutput(request(), {});
    books->whenOutputsEnd([&] { calls.push_back(1); });
    books->whenOutputsEnd([&] { calls.push_back(2); });
    books->endOutput(second);
    // Ending one of two outputs calls no waiter.
    EXPECT_EQ(calls, std::vector{0});
    books->endOutput(first);
    // When the last output ends, waiters run in the order they were added, and then the list and
    // the pins are cleared.
    EXPECT_EQ(calls, (std::vector{0, 1, 2}));
    EXPECT_TRUE(books->work().whenOutputsFinish.empty());
    EXPECT_TRUE(books->outputPins().empty());
}

TEST_F(BackgroundBooksTest, EveryChangeSignalsAndAWaitForNothingDoesNot) {
    QSignalSpy changed(books.get(), &BackgroundBooks::changed);
    books->whenOutputsEnd([] {});
    EXPECT_EQ(changed.count(), 0);
    books->change([](BackgroundWork&) {});
    books->nextArrival();
    books->cancelArrivals();
    books->nextCopy();
    const QUuid id = books->beginOutput(request(), {});
    books->whenOutputsEnd([] {});
    books->endOutput(id);   // off the books, then whoever waited taken out
    // Eight in all: the first whenOutputsEnd adds none, change, nextArrival, cancelArrivals,
    // nextCopy, beginOutput and the waiting whenOutputsEnd add one each, and endOutput adds two.
    EXPECT_EQ(changed.count(), 8);
}

}  // namespace
}  // namespace pelmora::testing
