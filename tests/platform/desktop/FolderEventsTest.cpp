/*
 * Checks the folder watcher. watch() gives back either a watcher or null with an error code. Its
 * handler receives batches, and each batch holds named events of a kind plus folderGone and
 * folderChanged flags. The fixture makes a watched folder with a sibling staging folder in a
 * temporary directory and stores every batch it receives. Batches arrive through the thread's
 * event loop, so the tests either spin that loop until enough batches came or drain it once to
 * show that nothing arrived. The tests cover reporting on close, order and batching, subfolders,
 * the folder vanishing, permission changes and watch errors.
 */
#include "platform/desktop/FolderEvents.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/Patience.h"

namespace pelmora::platform {
namespace {

using Event = FolderEvents::Event;
using Kind = FolderEvents::Event::Kind;

// Events reach the thread's event loop as soon as the kernel queued them, so waiting is
// only ever for the operating system.
constexpr int eventTimeoutMs = pelmora::testing::patientWaitMs;

// Each test gets a new watcher on an empty folder; SetUp fails the test if watching cannot start.
class FolderEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(staging);
        std::error_code error;
        // The handler appends to batches, which outlives the watcher because it is declared after
        // it and so destroyed first.
        events = FolderEvents::watch(folder, [this](const FolderEvents::Batch& batch) { batches.push_back(batch); },
                                     error);
        ASSERT_TRUE(events) << error.message();
    }

    static void write(const std::filesystem::path& file, const std::string& bytes = "bytes") {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // Lets every event the kernel has queued by now reach the handler.
    void deliverQueued() { QCoreApplication::processEvents(); }

    // qWaitFor keeps processing events while it polls, and gives false once the patient timeout
    // passes.
    bool waitForBatches(std::size_t count) {
        return QTest::qWaitFor([&] { return batches.size() >= count; }, eventTimeoutMs);
    }

    // Flattens every batch in arrival order, for tests that do not care how events were grouped.
    std::vector<Event> allEvents() const {
        std::vector<Event> all;
        for (const auto& batch : batches) all.insert(all.end(), batch.events.begin(), batch.events.end());
        return all;
    }

    // Declared first because the paths below are built from it, and members start in declaration
    // order.
    QTemporaryDir temporary;
    std::filesystem::path root = temporary.path().toStdString();
    std::filesystem::path folder = root / "watched";
    std::filesystem::path staging = root / "staging";
    std::unique_ptr<FolderEvents> events;
    std::vector<FolderEvents::Batch> batches;
};

TEST_F(FolderEventsTest, AFileIsReportedWhenItsWriterClosesItNotBefore) {
    const auto file = folder / "shot.png";
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, "half", 4), 4);
    // Delivers whatever is already queued, so an empty list means that creating and writing the
    // file produced nothing.
    deliverQueued();
    EXPECT_TRUE(batches.empty()) << "creating and writing is no event of its own";

    ::close(descriptor);
    // Closing the descriptor is what produces the single written event.
    ASSERT_TRUE(waitForBatches(1));
    EXPECT_EQ(allEvents(), (std::vector<Event>{{Kind::written, "shot.png"}}));
}

TEST_F(FolderEventsTest, EverythingQueuedArrivesAsOneBatchInOrder) {
    write(staging / "in.png");
    write(folder / "out.png");
    write(folder / "gone.png");
    // The three setup writes produce events of their own. Waiting, draining and clearing leaves
    // only the next three operations to count.
    ASSERT_TRUE(waitForBatches(1));
    deliverQueued();
    batches.clear();

    // staging lies on the same filesystem, so the renames are true moves in and out, not copies.
    std::filesystem::rename(staging / "in.png", folder / "in.png");
    std::filesystem::rename(folder / "out.png", staging / "out.png");
    std::filesystem::remove(folder / "gone.png");
    ASSERT_TRUE(waitForBatches(1));
    deliverQueued();

    ASSERT_EQ(batches.size(), 1u);
    // The events keep the order in which the operations were done.
    EXPECT_EQ(batches[0].events, (std::vector<Event>{{Kind::movedIn, "in.png"},
                                                     {Kind::movedOut, "out.png"},
                                                     {Kind::deleted, "gone.png"}}));
    EXPECT_FALSE(batches[0].folderGone);
}

TEST_F(FolderEventsTest, AThousandFilesAtOnceAreAllReportedInOneBatch) {
    for (int i = 0; i < 1000; ++i) write(folder / ("file " + std::to_string(i) + ".png"));
    ASSERT_TRUE(waitForBatches(1));
    deliverQueued();

    // All thousand closes are queued before any delivery, so they arrive together.
    EXPECT_EQ(batches.size(), 1u);
    const auto all = allEvents();
    ASSERT_EQ(all.size(), 1000u);
    EXPECT_EQ(all.front(), (Event{Kind::written, "file 0.png"}));
    EXPECT_EQ(all.back(), (Event{Kind::written, "file 999.png"}));
}

TEST_F(FolderEventsTest, FilesInsideASubfolderAreNotReported) {
    std::filesystem::create_directories(folder / "inner");
    write(folder / "inner" / "shot.png");
    // Neither making the subfolder nor writing inside it produces an event.
    deliverQueued();
    EXPECT_TRUE(allEvents().empty());
}

TEST_F(FolderEventsTest, ADeletedFolderIsReportedGoneAndThenFallsSilent) {
    write(folder / "shot.png");
    ASSERT_TRUE(waitForBatches(1));
    batches.clear();

    // remove_all deletes shot.png before the folder, so the gone flag is read from the last batch.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(waitForBatches(1));
    EXPECT_TRUE(batches.back().folderGone);
    EXPECT_FALSE(events->isWatching());

    // A folder made again under the same name is another folder.
    batches.clear();
    std::filesystem::create_directories(folder);
    write(folder / "again.png");
    deliverQueued();
    // The watch ended with the old folder, so writes into the new folder with the same name
    // produce nothing.
    EXPECT_TRUE(batches.empty());
}

TEST_F(FolderEventsTest, AFolderMovedAwayIsReportedGone) {
    // A folder moved away counts as gone, just like a deleted one.
    std::filesystem::rename(folder, root / "elsewhere");
    ASSERT_TRUE(waitForBatches(1));
    EXPECT_TRUE(batches.back().folderGone);
    EXPECT_FALSE(events->isWatching());

    batches.clear();
    write(root / "elsewhere" / "shot.png");
    deliverQueued();
    EXPECT_TRUE(batches.empty());
}

TEST_F(FolderEventsTest, AChangeOfTheFoldersOwnPermissionsIsReportedButNotOneOfAnEntrys) {
    write(folder / "shot.png");
    ASSERT_TRUE(waitForBatches(1));
    batches.clear();

    // A permission change on an entry produces no batch.
    std::filesystem::permissions(folder / "shot.png", std::filesystem::perms::owner_read);
    deliverQueued();
    EXPECT_TRUE(batches.empty());

    // A permission change on the folder itself gives a batch with folderChanged, no events, and
    // the watch keeps running.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ASSERT_TRUE(waitForBatches(1));
    EXPECT_TRUE(batches.back().folderChanged);
    EXPECT_FALSE(batches.back().folderGone);
    EXPECT_TRUE(batches.back().events.empty());
    EXPECT_TRUE(events->isWatching());
}

TEST_F(FolderEventsTest, WatchingSomethingOtherThanAFolderFailsWithItsReason) {
    write(root / "plain.png");
    struct Case {
        std::filesystem::path path;
        int error;
    };
    // The error code carries the plain errno: ENOTDIR for a file, ENOENT for a missing path.
    for (const Case& c : {Case{root / "plain.png", ENOTDIR}, Case{root / "missing", ENOENT}}) {
        std::error_code error;
        EXPECT_EQ(FolderEvents::watch(c.path, [](const FolderEvents::Batch&) {}, error), nullptr) << c.path;
        EXPECT_EQ(error.value(), c.error) << c.path;
    }
}

}  // namespace
}  // namespace pelmora::platform
