// The coordinator over a real editor model on manual jobs, with real watchers on temporary
// folders. Waiting is only ever for the operating system to deliver a folder event, with a
// bounded time-out; settling pauses return at once.
#include "watch/WatchCoordinator.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "editor/model/OutputServicesTestSupport.h"
#include "support/ImageHeaders.h"
#include "support/Patience.h"
#include "watch/WatchCoordinatorTestSupport.h"

namespace pelmora {
namespace {

using namespace std::chrono_literals;
using testing::pngHeader;
using testing::pngOf;
using testing::writeFile;

using testing::eventTimeoutMs;
using testing::WatchCoordinatorTest;

// No stored behaviour means open. copySilently means copyOnly whatever autoCopy says. Any other
// behaviour value, known or not, gives openAndCopy when autoCopy is true and open otherwise.
TEST_F(WatchCoordinatorTest, TheAfterScreenshotChoiceIsReadFromBehaviourAndAutoCopy) {
    struct Case {
        std::optional<std::string> behavior;
        std::optional<bool> autoCopy;
        AfterScreenshot expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, AfterScreenshot::open},
        {"openEditor", false, AfterScreenshot::open},
        {"openEditor", true, AfterScreenshot::openAndCopy},
        {"copySilently", false, AfterScreenshot::copyOnly},
        {"copySilently", true, AfterScreenshot::copyOnly},
        {"somethingElse", true, AfterScreenshot::openAndCopy},
        {"somethingElse", false, AfterScreenshot::open},
    };
    for (const auto& c : cases) {
        // Both keys are removed first so that a value from the previous case cannot carry over.
        standardDefaults->remove(WatchCoordinator::behaviorKey);
        standardDefaults->remove(WatchCoordinator::autoCopyKey);
        if (c.behavior) standardDefaults->set(WatchCoordinator::behaviorKey, *c.behavior);
        if (c.autoCopy) standardDefaults->set(WatchCoordinator::autoCopyKey, *c.autoCopy);
        EXPECT_EQ(coordinator->afterScreenshot(), c.expected)
            << c.behavior.value_or("absent") << " " << c.autoCopy.value_or(false);
    }
}

TEST_F(WatchCoordinatorTest, SettingTheChoiceWritesBothStoredSettingsAndCopyOnlyClearsAutoCopy) {
    coordinator->setAfterScreenshot(AfterScreenshot::openAndCopy);
    EXPECT_EQ(standardDefaults->string(WatchCoordinator::behaviorKey), "openEditor");
    EXPECT_EQ(standardDefaults->boolValue(WatchCoordinator::autoCopyKey), true);

    coordinator->setAfterScreenshot(AfterScreenshot::copyOnly);
    EXPECT_EQ(standardDefaults->string(WatchCoordinator::behaviorKey), "copySilently");
    // Choosing copyOnly stores autoCopy as false even though it was true before.
    EXPECT_EQ(standardDefaults->boolValue(WatchCoordinator::autoCopyKey), false);

    coordinator->setAfterScreenshot(AfterScreenshot::open);
    EXPECT_EQ(coordinator->afterScreenshot(), AfterScreenshot::open);
    // Because copyOnly cleared autoCopy, switching back to open does not bring copying back.
    EXPECT_EQ(standardDefaults->boolValue(WatchCoordinator::autoCopyKey), false);
}

TEST_F(WatchCoordinatorTest, TheRawValuesNameEachCaseInOrder) {
    std::vector<std::string> names;
    // rawValue names follow the order of allAfterScreenshotCases. Parsing is case-sensitive, so
    // "CopyOnly" is rejected.
    for (auto value : allAfterScreenshotCases) names.emplace_back(rawValue(value));
    EXPECT_EQ(names, (std::vector<std::string>{"open", "openAndCopy", "copyOnly"}));
    EXPECT_EQ(afterScreenshotFromRawValue("copyOnly"), AfterScreenshot::copyOnly);
    EXPECT_EQ(afterScreenshotFromRawValue("CopyOnly"), std::nullopt);
}

TEST_F(WatchCoordinatorTest, ANewScreenshotLandsOnTheStageAndOpensTheEditor) {
    startWatching();
    const auto shot = screenshot(folder, "09-41-07", 80, 50);
    // A real file saved into the folder must come through the watcher and be decoded before its
    // stem appears as the source name. Open mode shows the editor once and writes nothing to the
    // pasteboard.
    ASSERT_TRUE(onStage(shot.stem().string()));
    EXPECT_EQ(model->original()->width(), 80);
    EXPECT_EQ(editorShown, 1);
    EXPECT_EQ(pasteboard.writeCount(), 0);
    EXPECT_EQ(coordinator->lastError(), std::nullopt);
    EXPECT_EQ(coreActions().back(), "beautified");
}

TEST_F(WatchCoordinatorTest, CopySilentlyPutsTheShotOnStageAndCopiesWithoutShowingTheEditor) {
    startWatching();
    coordinator->setAfterScreenshot(AfterScreenshot::copyOnly);
    const auto shot = screenshot(folder, "09-41-08");
    ASSERT_TRUE(onStage(shot.stem().string()));
    // The copy may land after the shot is staged, so folder events keep being delivered until the
    // single pasteboard write is seen.
    ASSERT_TRUE(deliverUntil([&] { return pasteboard.writeCount() == 1; }));
    EXPECT_EQ(editorShown, 0);
}

TEST_F(WatchCoordinatorTest, OpenAndCopyShowsTheEditorAndCopies) {
    startWatching();
    coordinator->setAfterScreenshot(AfterScreenshot::openAndCopy);
    const auto shot = screenshot(folder, "09-41-09");
    ASSERT_TRUE(onStage(shot.stem().string()));
    ASSERT_TRUE(deliverUntil([&] { return pasteboard.writeCount() == 1; }));
    EXPECT_EQ(editorShown, 1);
}

TEST_F(WatchCoordinatorTest, AnOversizedScreenshotLeavesCouldNotReadAndItsName) {
    const auto file = writeFile(folder / "Screenshot huge.png", pngHeader(20000, 1000));
    // receiveScreenshot is called directly, with no watcher. A 20000-pixel-wide header is over the
    // limit, yet the error says could not read and gives the file name, and nothing is staged or
    // shown.
    coordinator->receiveScreenshot(file);
    runner.runAll();
    EXPECT_EQ(coordinator->lastError(), "Could not read Screenshot huge.png");
    EXPECT_FALSE(model->source().has_value());
    EXPECT_EQ(editorShown, 0);
}

TEST_F(WatchCoordinatorTest, OnlyTheNewestOfABurstReachesTheStageAndOlderOnesSkipTheirDecode) {
    const auto unreadable = writeFile(folder / "first.png", {1, 2, 3});
    const auto second = writeFile(folder / "second.png", pngOf(30, 20));
    const auto newest = writeFile(folder / "newest.png", pngOf(40, 20));
    // All three arrive before any job runs, so each later one overtakes the one before. Only
    // newest is decoded, and the editor is shown once.
    for (const auto& file : {unreadable, second, newest}) coordinator->receiveScreenshot(file);
    runner.runAll();
    EXPECT_EQ(model->sourceName(), "newest");
    EXPECT_EQ(editorShown, 1);
    // The unreadable one was overtaken before it was read: no error for it.
    EXPECT_EQ(coordinator->lastError(), std::nullopt);
}

TEST_F(WatchCoordinatorTest, AnArrivalWhileTheEditorClosedIsDroppedWithoutAWord) {
    const auto file = writeFile(folder / "shot.png", pngOf(30, 20));
    coordinator->receiveScreenshot(file);
    // Cancelling before the jobs run drops the pending arrival: nothing is staged, nothing is
    // shown, and no error is set.
    model->cancelArrivals();
    runner.runAll();
    EXPECT_FALSE(model->source().has_value());
    EXPECT_EQ(editorShown, 0);
    EXPECT_EQ(coordinator->lastError(), std::nullopt);
}

TEST_F(WatchCoordinatorTest, ReportsOfAReplacedWatcherAreDroppedByGeneration) {
    folder = watched.path().toStdString() + "/missing";
    coordinator->configure();
    // A missing subfolder makes the first watcher fail. The wait ends once its failure report is
    // queued on the main side, before it is delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.waitingMain() == 1; }, eventTimeoutMs));
    // Before its failure is handed over, the folder appears elsewhere and a new watcher
    // takes over.
    folder = watched.path().toStdString();
    // The folder now exists, so the location check starts a second watcher. The queued failure
    // from generation 1 is stale when runAll delivers it.
    coordinator->checkLocation();
    EXPECT_EQ(coordinator->generation(), 2);
    runner.runAll();
    EXPECT_EQ(coordinator->lastError(), std::nullopt);
    EXPECT_FALSE(coordinator->folderUnreadable());

    // Reports tagged with an old generation change nothing. The stale failure leaves no error, and
    // the stale ready leaves the folder unreadable after the current failure. A ready report from
    // the current generation clears both.
    coordinator->watcherFailed("old", 1);
    EXPECT_EQ(coordinator->lastError(), std::nullopt);
    coordinator->watcherFailed("current", 2);
    EXPECT_EQ(coordinator->lastError(), "current");
    coordinator->watcherReady(1);
    EXPECT_TRUE(coordinator->folderUnreadable());
    coordinator->watcherReady(2);
    EXPECT_FALSE(coordinator->folderUnreadable());
    EXPECT_EQ(coordinator->lastError(), std::nullopt);
}

TEST_F(WatchCoordinatorTest, AScreenshotReportedByAJustReplacedWatcherIsStillHandled) {
    const auto file = writeFile(folder / "late.png", pngOf(30, 20));
    coordinator->configure();
    coordinator->configure();
    // Two configure calls replace the watcher twice, yet a file received afterwards still opens,
    // because receiveScreenshot carries no generation to drop it by.
    coordinator->receiveScreenshot(file);
    runner.runAll();
    EXPECT_EQ(model->sourceName(), "late");
}

TEST_F(WatchCoordinatorTest, AMovedScreenshotFolderIsWatchedWithinFiveSecondsWithoutItsOldFiles) {
    startWatching();
    QTemporaryDir other;
    const std::filesystem::path moved = other.path().toStdString();
    // The new folder already holds a screenshot before it becomes the setting. After the
    // five-second check it is watched as generation 2, and only a file saved once the watcher is
    // ready opens.
    const auto old = screenshot(moved, "08-00-00");
    folder = moved;
    // Advancing the scheduler fires the five-second location check without waiting in real time.
    scheduler.advance(5s);
    EXPECT_EQ(coordinator->watchedPath(), moved.string());
    EXPECT_EQ(coordinator->generation(), 2);
    waitForReady();
    const auto fresh = screenshot(moved, "08-00-01");
    ASSERT_TRUE(onStage(fresh.stem().string()));
    EXPECT_NE(model->sourceName(), old.stem().string());
}

TEST_F(WatchCoordinatorTest, AnUnreadableFolderIsRetriedEveryFiveSecondsAndCatchesUpOnceReadable) {
    folder = watched.path().toStdString() + "/later";
    coordinator->start();
    // A missing folder makes the watcher fail, and the error text begins with the can't-read
    // wording.
    ASSERT_TRUE(deliverUntil([&] { return coordinator->folderUnreadable(); }));
    const auto text = coordinator->lastError();
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->starts_with("Pelmora can't read ")) << *text;

    // Still missing: the message stays up through the retry.
    scheduler.advance(5s);
    // The retry is complete once generation 2 exists and its queued main-side reports have run.
    ASSERT_TRUE(deliverUntil([&] { return coordinator->generation() == 2 && runner.waitingMain() == 0; }));
    ASSERT_TRUE(deliverUntil([&] { return coordinator->folderUnreadable(); }));
    EXPECT_EQ(coordinator->lastError(), text);

    // Made, and a screenshot saved into it before the next retry: picked up on catching up.
    std::filesystem::create_directory(folder);
    const auto shot = screenshot(folder, "07-00-00");
    scheduler.advance(5s);
    ASSERT_TRUE(onStage(shot.stem().string()));
    // The watcher's "ready" report may come in after the arrival it found while catching up.
    EXPECT_TRUE(deliverUntil([&] { return !coordinator->folderUnreadable(); }));
    EXPECT_EQ(coordinator->lastError(), std::nullopt);
}

TEST_F(WatchCoordinatorTest, AWatchedFolderThatIsDeletedBecomesUnreadableAndIsFollowedWhenMadeAgain) {
    startWatching();
    // Deleting the watched folder makes it unreadable with an error. Recreating it and letting the
    // next check run restores watching, and new files open again.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(deliverUntil([&] { return coordinator->folderUnreadable(); }));
    ASSERT_TRUE(coordinator->lastError().has_value());

    std::filesystem::create_directory(folder);
    scheduler.advance(5s);
    ASSERT_TRUE(deliverUntil([&] { return !coordinator->folderUnreadable(); }));
    const auto shot = screenshot(folder, "06-00-00");
    ASSERT_TRUE(onStage(shot.stem().string()));
}

TEST_F(WatchCoordinatorTest, AScreenshotSavedInAFolderThatCameBackOpensOnceWhenTheWatcherMovesBackToIt) {
    const std::filesystem::path desktop = folder / "Desktop";
    const std::filesystem::path fallback = folder / "Pictures";
    std::filesystem::create_directory(desktop);
    std::filesystem::create_directory(fallback);
    folder = desktop;
    startWatching();
    // The arrival counter is sampled here and compared at the end, together with the show count,
    // to prove which screenshots opened.
    const std::int64_t arrivalsBefore = model->nextArrival();

    // The folder goes; the next check moves to the fallback.
    std::filesystem::remove_all(desktop);
    ASSERT_TRUE(deliverUntil([&] { return coordinator->folderUnreadable(); }));
    folder = fallback;
    scheduler.advance(5s);
    ASSERT_EQ(coordinator->watchedPath(), fallback.string());
    ASSERT_TRUE(deliverUntil([&] { return !coordinator->folderUnreadable(); }));

    // It is made again and a screenshot saved into it before the next check, beside an old
    // one copied in with its date kept.
    std::filesystem::create_directory(desktop);
    const auto old = screenshot(desktop, "05-00-00");
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           (std::chrono::system_clock::now() - 20s).time_since_epoch())
                           .count();
    // since is 20 seconds ago in nanoseconds, split into whole seconds and the remainder for
    // timespec. UTIME_OMIT leaves the access time alone, so only the modification time of old is
    // set back.
    const timespec times[2] = {{0, UTIME_OMIT}, {since / 1'000'000'000, since % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
    const auto shot = screenshot(desktop, "05-00-01");
    folder = desktop;
    // On moving back to the desktop, the catch-up finds the new shot but not old, which now looks
    // too old. editorShown ends at 2 for shot and later.
    scheduler.advance(5s);
    ASSERT_EQ(coordinator->watchedPath(), desktop.string());
    ASSERT_TRUE(onStage(shot.stem().string()));

    // Away and back once more while it is still recent: it does not open again.
    folder = fallback;
    scheduler.advance(5s);
    waitForReady();
    folder = desktop;
    scheduler.advance(5s);
    waitForReady();
    const auto later = screenshot(desktop, "05-00-02");
    ASSERT_TRUE(onStage(later.stem().string()));
    // Taken by the new screenshot and the later one only.
    EXPECT_EQ(model->nextArrival(), arrivalsBefore + 3);
    EXPECT_EQ(editorShown, 2);
}

TEST_F(WatchCoordinatorTest, AScreenshotAlreadyOpenedDoesNotOpenAgainWhenItsFolderIsMovedAwayAndBack) {
    const std::filesystem::path away = folder.string() + "-away";
    startWatching();
    const std::int64_t arrivalsBefore = model->nextArrival();
    const auto shot = screenshot(folder, "04-00-00");
    ASSERT_TRUE(onStage(shot.stem().string()));

    // Renaming the folder away makes it unreadable. Renaming it back before the next check lets
    // that check watch it again.
    std::filesystem::rename(folder, away);
    ASSERT_TRUE(deliverUntil([&] { return coordinator->folderUnreadable(); }));
    std::filesystem::rename(away, folder);
    // Tried again, catching up: the screenshot is still recent, and was seen.
    scheduler.advance(5s);
    ASSERT_TRUE(deliverUntil([&] { return !coordinator->folderUnreadable(); }));
    const auto later = screenshot(folder, "04-00-01");
    ASSERT_TRUE(onStage(later.stem().string()));
    // As in the previous test, the arrival count rises by 3 and the editor is shown twice, so the
    // rescan did not reopen the first shot.
    EXPECT_EQ(model->nextArrival(), arrivalsBefore + 3);
    EXPECT_EQ(editorShown, 2);
}

TEST_F(WatchCoordinatorTest, TurningWatchingOffDropsTheWatcherAndOnAgainClearsTheError) {
    coordinator->start();
    coordinator->watcherFailed("trouble", coordinator->generation());
    // Disabling drops the watcher but keeps the watched path and the last error.
    coordinator->setIsEnabled(false);
    EXPECT_EQ(coordinator->watcher(), nullptr);
    EXPECT_EQ(coordinator->watchedPath(), folder.string());
    EXPECT_EQ(coordinator->lastError(), "trouble");
    // The unreadable folder is no longer tried while off.
    scheduler.advance(5s);
    EXPECT_EQ(coordinator->watcher(), nullptr);

    folder = watched.path().toStdString() + "/elsewhere";
    std::filesystem::create_directory(folder);
    // Re-enabling makes a watcher for the current folder and clears the old error.
    coordinator->setIsEnabled(true);
    EXPECT_NE(coordinator->watcher(), nullptr);
    EXPECT_EQ(coordinator->lastError(), std::nullopt);
}

TEST_F(WatchCoordinatorTest, TheLocationCheckRefreshesTheNonFileDestinationEvenWhileOff) {
    standardDefaults->set(WatchCoordinator::enabledKey, false);
    // With watching off from the start, no watcher is made, but the location check is still
    // scheduled. Each five-second tick refreshes nonFileDestination from the fixture's
    // destination, including back to none.
    coordinator->start();
    EXPECT_TRUE(coordinator->isCheckingLocation());
    EXPECT_EQ(coordinator->watcher(), nullptr);
    destination = "the clipboard";
    scheduler.advance(5s);
    EXPECT_EQ(coordinator->nonFileDestination(), "the clipboard");
    destination.reset();
    scheduler.advance(5s);
    EXPECT_EQ(coordinator->nonFileDestination(), std::nullopt);
}

TEST_F(WatchCoordinatorTest, StartingAgainKeepsOneLocationCheck) {
    coordinator->start();
    coordinator->start();
    // A second start leaves exactly one pending scheduled check rather than adding another.
    EXPECT_EQ(scheduler.pending(), 1u);
}

}  // namespace
}  // namespace pelmora
