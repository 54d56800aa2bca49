// The watcher on real temporary folders with real folder events. Waiting here is only ever
// for the operating system to deliver an event, with a bounded time-out; file dates are
// judged against a fixed clock and settling pauses return at once.
#include "intake/ScreenshotWatcher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "intake/IntakeFixtures.h"
#include "intake/SeenNames.h"
#include "platform/desktop/ScreenCaptureMark.h"
#include "platform/desktop/UserFiles.h"
#include "support/Patience.h"

namespace pelmora {
namespace {

using Clock = std::chrono::system_clock;
using namespace std::chrono_literals;

// A ceiling only: under the thread sanitizer the first report it checks can take seconds.
constexpr int eventTimeoutMs = pelmora::testing::patientWaitMs;

// The folder's candidates; a test folder can always be listed.
std::vector<ScreenshotWatcher::Candidate> listed(const std::filesystem::path& folder) {
    // A failed listing yields an empty list, so callers here cannot tell "no candidates" from
    // "could not list"; the tests call it only on their own fresh folder.
    return ScreenshotWatcher::candidates(folder).value_or(std::vector<ScreenshotWatcher::Candidate>{});
}

// The temporary stream writes and then closes at the end of the statement, so each call produces
// one complete write-and-close. The non-empty default matters because an empty file is treated
// differently.
void write(const std::filesystem::path& file, const std::string& bytes = "pixels") {
    std::ofstream(file, std::ios::binary) << bytes;
}

void setModified(const std::filesystem::path& file, Clock::time_point when) {
    // Nanoseconds since the epoch, split below into whole seconds and the remainder. For example,
    // 2'500'000'000 becomes {2, 500000000}.
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    // The first entry is the access time, which UTIME_OMIT leaves untouched; only the modification
    // time is set, and it is the one the watcher's date checks see.
    const timespec times[2] = {{0, UTIME_OMIT}, {since / 1'000'000'000, since % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Whether the thread `tid` of this process sleeps in the kernel, waiting for something.
bool sleepsInTheKernel(pid_t tid) {
    // A missing or unreadable stat file leaves the string empty, and then no ')' is found and the
    // answer is false.
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string fields{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
    // The state follows the name, which is in parentheses and may hold any character.
    const auto nameEnd = fields.rfind(')');
    // The last ')' closes the name even if the name holds ')' itself; one space follows, then the
    // one-letter state. For "12 (a) b) S 1", the last ')' sits before " S", so the character two
    // past it is 'S'.
    return nameEnd != std::string::npos && nameEnd + 2 < fields.size() && fields[nameEnd + 2] == 'S';
}

// What the watcher told, from its own thread.
class Recorder {
public:
    // Called on the watcher's thread. A name reported again overwrites its pause count, while both
    // lists keep every report.
    void screenshot(const std::filesystem::path& file, int pausesSoFar) {
        std::lock_guard lock(mutex_);
        screenshots_.push_back(file.filename().string());
        order_.push_back(file.filename().string());
        pausesAtReport_[file.filename().string()] = pausesSoFar;
        noteThread();
    }
    void failure(const std::string& text) {
        std::lock_guard lock(mutex_);
        failures_.push_back(text);
        noteThread();
    }
    void ready() {
        std::lock_guard lock(mutex_);
        ++readies_;
        order_.push_back("ready");
        noteThread();
    }

    std::vector<std::string> screenshots() const {
        std::lock_guard lock(mutex_);
        return screenshots_;
    }
    std::vector<std::string> failures() const {
        std::lock_guard lock(mutex_);
        return failures_;
    }
    int readies() const {
        std::lock_guard lock(mutex_);
        return readies_;
    }
    std::set<std::string> threadNames() const {
        std::lock_guard lock(mutex_);
        return threadNames_;
    }
    int pausesAtReport(const std::string& name) const {
        std::lock_guard lock(mutex_);
        // Throws if the name was never reported, which fails the calling test.
        return pausesAtReport_.at(name);
    }
    // Readies and screenshots, as they came.
    std::vector<std::string> order() const {
        std::lock_guard lock(mutex_);
        return order_;
    }
    // Used between rounds of one test, so each round checks only what it caused itself.
    void clear() {
        std::lock_guard lock(mutex_);
        screenshots_.clear();
        failures_.clear();
        order_.clear();
        pausesAtReport_.clear();
        threadNames_.clear();
        readies_ = 0;
    }

private:
    // The current QThread's object name; the tests expect every callback to carry the watcher's
    // queue label.
    void noteThread() { threadNames_.insert(QThread::currentThread()->objectName().toStdString()); }

    mutable std::mutex mutex_;
    std::vector<std::string> screenshots_;
    std::vector<std::string> failures_;
    std::vector<std::string> order_;
    std::map<std::string, int> pausesAtReport_;
    std::set<std::string> threadNames_;
    int readies_ = 0;
};

class ScreenshotWatcherWatchingTest : public ::testing::Test {
protected:
    // The folder and the staging area share one temporary root, so renames from staging stay on
    // one file system and arrive as renames, not copies.
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(staging);
    }

    std::unique_ptr<ScreenshotWatcher> makeWatcher(bool catchingUp = false, const std::filesystem::path& directory = {},
                                                   std::shared_ptr<SeenNames> seen = nullptr) {
        // The clock always returns the fixture's fixed `now`, so dates are judged against a known
        // instant. Each settling pause is counted and returns at once instead of sleeping.
        ScreenshotWatcher::Timing timing{[now = now] { return now; }, [this](std::chrono::milliseconds) {
                                             ++pauses;
                                             return true;
                                         }};
        // Each report stores the pause count at that moment, which lets a test count how many
        // pauses came before a particular report.
        return std::make_unique<ScreenshotWatcher>(
            directory.empty() ? folder : directory,
            [this](const std::filesystem::path& file) { recorder.screenshot(file, pauses.load()); },
            [this](const std::string& text) { recorder.failure(text); }, [this] { recorder.ready(); }, catchingUp,
            timing, std::move(seen));
    }

    // The wait is an EXPECT, not an ASSERT, so a watcher that never reports ready is still
    // returned and released by the caller.
    std::unique_ptr<ScreenshotWatcher> startWatching(bool catchingUp = false, std::shared_ptr<SeenNames> seen = nullptr) {
        auto watcher = makeWatcher(catchingUp, {}, std::move(seen));
        watcher->start();
        // qWaitFor keeps the Qt event loop running while it polls, so queued calls can arrive
        // during the wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.readies() == 1; }, eventTimeoutMs));
        return watcher;
    }

    bool waitForReport(const std::string& name) {
        // Returns false once the time-out passes without the name appearing.
        return QTest::qWaitFor(
            [&] {
                const auto all = recorder.screenshots();
                return std::find(all.begin(), all.end(), name) != all.end();
            },
            eventTimeoutMs);
    }

    // Returns once the watcher has handled everything that happened in the folder before:
    // a first marked file is reported by the rescan of those events or a later one, and a
    // second, written after that report, only by a rescan after it.
    void settle() {
        for (int round = 0; round < 2; ++round) {
            // The counter keeps names unique across calls: the first settle writes ...000010.png
            // and ...000011.png, the next ...000012.png and ...000013.png. reported() strips them
            // by their shared prefix.
            const std::string name = "Screenshot_20000101_0000" + std::to_string(10 + sentinels++) + ".png";
            write(folder / name);
            ASSERT_TRUE(waitForReport(name)) << name;
        }
    }

    // Everything reported except the settle sentinels.
    std::vector<std::string> reported() const {
        std::vector<std::string> names;
        for (const auto& name : recorder.screenshots()) {
            if (!name.starts_with("Screenshot_20000101_")) names.push_back(name);
        }
        return names;
    }

    // Members are initialised in declaration order, which the paths below rely on: root needs
    // temporary, and folder and staging need root.
    QTemporaryDir temporary;
    std::filesystem::path root = temporary.path().toStdString();
    std::filesystem::path folder = root / "Screenshots";
    std::filesystem::path staging = root / "staging";
    // Taken once, so file dates set relative to it compare exactly against what the watcher's
    // clock returns.
    const Clock::time_point now = Clock::now();
    // Atomic because the watcher's thread increments it while the test thread reads it.
    std::atomic<int> pauses = 0;
    int sentinels = 0;
    Recorder recorder;
};

const std::string shot = "Screenshot from 2024-01-01 12-34-56.png";

TEST_F(ScreenshotWatcherWatchingTest, ANewScreenshotIsReportedOnceOnTheWatchQueue) {
    auto watcher = startWatching();
    write(folder / shot);
    ASSERT_TRUE(waitForReport(shot));

    // Rewriting a name that was already reported must not produce a second report.
    write(folder / shot, "written again");
    settle();
    EXPECT_EQ(reported(), std::vector<std::string>{shot});
    EXPECT_EQ(recorder.threadNames(), std::set<std::string>{std::string(ScreenshotWatcher::queueLabel)});
    EXPECT_TRUE(recorder.failures().empty());
}

TEST_F(ScreenshotWatcherWatchingTest, FilesAlreadyInTheFolderAtAttachAreNeverReported) {
    write(folder / shot);
    auto watcher = startWatching();
    // Even a fresh write and close of a file present at attach is ignored.
    write(folder / shot, "touched after attach");
    settle();
    EXPECT_TRUE(reported().empty());
}

TEST_F(ScreenshotWatcherWatchingTest, AHalfWrittenFileIsReportedOnlyAfterItsWriterClosesIt) {
    auto watcher = startWatching();
    // A raw descriptor keeps the file open across settle, so the watcher sees a writer that has
    // not closed yet.
    const int descriptor = ::open((folder / shot).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, "half", 4), 4);
    settle();
    EXPECT_TRUE(reported().empty());

    ASSERT_EQ(::write(descriptor, " and the rest", 13), 13);
    ::close(descriptor);
    ASSERT_TRUE(waitForReport(shot));
    EXPECT_EQ(reported(), std::vector<std::string>{shot});
}

TEST_F(ScreenshotWatcherWatchingTest, AScreenshotRenamedInIsReported) {
    auto watcher = startWatching();
    // The hidden temporary name in staging is never seen by the watcher; only the rename into the
    // folder is.
    write(staging / ".goutputstream-1234");
    std::filesystem::rename(staging / ".goutputstream-1234", folder / shot);
    ASSERT_TRUE(waitForReport(shot));
}

TEST_F(ScreenshotWatcherWatchingTest, AnOldScreenshotCopiedInWithItsDateKeptIsNotReported) {
    auto watcher = startWatching();
    write(staging / shot);
    // The file is dated 20 s before the fixed clock. The rename keeps that date, so the file looks
    // like an old copy and not a fresh capture.
    setModified(staging / shot, now - 20s);
    std::filesystem::rename(staging / shot, folder / shot);
    settle();
    EXPECT_TRUE(reported().empty());
}

TEST_F(ScreenshotWatcherWatchingTest, AFileDeletedAndSavedAgainUnderTheSameNameIsNotReportedTwice) {
    auto watcher = startWatching();
    write(folder / shot);
    ASSERT_TRUE(waitForReport(shot));
    // Deleting and rewriting under the same name still counts as the name already reported.
    std::filesystem::remove(folder / shot);
    write(folder / shot);
    settle();
    EXPECT_EQ(reported(), std::vector<std::string>{shot});
}

TEST_F(ScreenshotWatcherWatchingTest, HiddenFilesSubfoldersAndOtherExtensionsAreNotConsidered) {
    auto watcher = startWatching();
    std::filesystem::create_directories(folder / "inner");
    write(folder / ("." + shot));
    write(folder / "Screenshot from 2024-01-01 12-34-56.tif");
    write(folder / "inner" / shot);
    // Only this upper-case .PNG name is expected, so the extension match ignores case, while
    // hidden names, .tif files and files in subfolders are skipped.
    write(folder / "Screenshot from 2024-01-01 12-34-57.PNG");
    settle();
    EXPECT_EQ(reported(), std::vector<std::string>{"Screenshot from 2024-01-01 12-34-57.PNG"});
}

TEST_F(ScreenshotWatcherWatchingTest, AFifoOrLinkLoopNamedLikeAScreenshotIsNeitherReportedNorWaitedOn) {
    auto watcher = startWatching();
    // Opening a FIFO for reading would block with no writer; settle can only return if the watcher
    // never waits on it.
    ASSERT_EQ(::mkfifo((staging / "pipe").c_str(), 0600), 0);
    std::filesystem::rename(staging / "pipe", folder / shot);
    const std::string loop = "Screenshot from 2024-01-01 12-34-57.png";
    // The link points at the very path it is renamed to, so once in the folder it resolves to
    // itself, forming a loop.
    std::filesystem::create_symlink(folder / loop, staging / "loop");
    std::filesystem::rename(staging / "loop", folder / loop);
    settle();
    EXPECT_TRUE(reported().empty());
}

TEST_F(ScreenshotWatcherWatchingTest, AThousandScreenshotsAtOnceAreEachReportedOnce) {
    auto watcher = startWatching();
    std::set<std::string> written;
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "Screenshot from 2024-01-01 12-34-56 (" + std::to_string(i) + ").png";
        write(folder / name);
        written.insert(name);
    }
    // The time-out is four times the usual one for the whole burst. Settle afterwards makes sure
    // no late duplicates are still coming.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported().size() >= 1000; }, 4 * eventTimeoutMs));
    settle();
    const auto all = reported();
    EXPECT_EQ(all.size(), 1000u);
    // The exact count plus the set comparison shows each name was reported once, with none missing
    // and none twice.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()), written);
}

TEST_F(ScreenshotWatcherWatchingTest, AnEmptyFileIsPolledTwelveTimesAndReportedOnlyOnceItIsWritten) {
    auto watcher = startWatching();
    const int before = pauses.load();
    // An empty file is polled but never reported; the test expects at least twelve counted pauses
    // on it.
    write(folder / shot, "");
    settle();
    EXPECT_TRUE(reported().empty());
    EXPECT_GE(pauses.load() - before, 12);

    // The same file, written later: its close counts, once.
    const int beforeWritten = pauses.load();
    write(folder / shot, "pixels at last");
    ASSERT_TRUE(waitForReport(shot));
    // After the later write, the report follows exactly one more pause.
    EXPECT_EQ(recorder.pausesAtReport(shot) - beforeWritten, 1);
    write(folder / shot, "written again");
    settle();
    EXPECT_EQ(reported(), std::vector<std::string>{shot});
}

TEST_F(ScreenshotWatcherWatchingTest, APictureWrittenInTwoOpensIsReportedOnceItsEndIsWritten) {
    // Whole PNG bytes for a 40 by 30 picture, cut below into two writes.
    const auto png = testing::pngOf(40, 30);
    const std::string bytes(png.begin(), png.end());
    struct Case {
        const char* name;
        std::size_t firstPart;
    };
    // Cut inside the picture's data, and just before its end chunk.
    const Case cases[] = {{"Screenshot from 2024-01-01 12-34-56.png", bytes.size() / 2},
                          {"Screenshot from 2024-01-01 12-34-57.png", bytes.size() - 12}};
    auto watcher = startWatching();
    for (const Case& c : cases) {
        write(folder / c.name, bytes.substr(0, c.firstPart));
        settle();
        EXPECT_TRUE(reported().empty()) << c.name;
        // Appending through a new stream is a second open and close of the same file; the report
        // is expected only after this one.
        std::ofstream(folder / c.name, std::ios::binary | std::ios::app) << bytes.substr(c.firstPart);
        ASSERT_TRUE(waitForReport(c.name));
        // Clearing lets the next case's reported().empty() check see only its own reports.
        recorder.clear();
    }
}

TEST_F(ScreenshotWatcherWatchingTest, AFileThisApplicationWroteIsNeverReportedWhereverItWasWritten) {
    const auto png = testing::pngOf(40, 30);
    auto watcher = startWatching();
    // Files made through the application's own helpers, whether created in place, created in
    // staging and moved in, or replaced, are all expected to go unreported.
    platform::createNewFile(folder / shot, png);
    const std::string moved = "Screenshot from 2024-01-01 12-34-57.png";
    platform::createNewFile(staging / moved, png);
    std::filesystem::rename(staging / moved, folder / moved);
    const std::string replaced = "Screenshot from 2024-01-01 12-34-58.png";
    platform::replaceFile(folder / replaced, png);
    settle();
    EXPECT_TRUE(reported().empty());

    // The same picture written by anyone else is a screenshot.
    const std::string other = "Screenshot from 2024-01-01 12-34-59.png";
    // The same bytes written with a plain stream must be reported, so the skip depends on how the
    // file was written, not on what it contains.
    write(folder / other, std::string(png.begin(), png.end()));
    ASSERT_TRUE(waitForReport(other));
    EXPECT_EQ(reported(), std::vector<std::string>{other});
}

TEST_F(ScreenshotWatcherWatchingTest, CatchingUpReportsWhatWasSavedInTheLastFifteenSecondsRightAfterReady) {
    const std::string older = "Screenshot from 2024-01-01 12-00-00.png";
    const std::string recent = "Screenshot from 2024-01-01 12-00-10.png";
    write(folder / older);
    write(folder / recent);
    // Against the fixed clock, one file is 20 s old and the other 10 s old; only the 10 s one
    // falls inside the fifteen-second catch-up window.
    setModified(folder / older, now - 20s);
    setModified(folder / recent, now - 10s);

    auto watcher = startWatching(true);
    ASSERT_TRUE(waitForReport(recent));
    settle();
    EXPECT_EQ(reported(), std::vector<std::string>{recent});
    // Catch-up reports are expected only after ready, never before it.
    EXPECT_EQ(recorder.order().front(), "ready");
}

TEST_F(ScreenshotWatcherWatchingTest, WithoutCatchingUpNothingAlreadyThereIsReported) {
    write(folder / shot);
    // The file is recent enough to be caught up, yet with catching up off it is still expected to
    // be ignored.
    setModified(folder / shot, now - 10s);
    auto watcher = startWatching(false);
    settle();
    EXPECT_TRUE(reported().empty());
}

TEST_F(ScreenshotWatcherWatchingTest, AWatcherAttachingAgainCatchesUpOnlyOnRecentFilesNoEarlierWatcherJudged) {
    const std::string there = "Screenshot from 2024-01-01 12-00-00.png";
    const std::string reportedBefore = "Screenshot from 2024-01-01 12-00-01.png";
    const std::string savedMeanwhile = "Screenshot from 2024-01-01 12-00-02.png";
    const std::string oldCopy = "Screenshot from 2024-01-01 12-00-03.png";
    // Shared between both watchers, so the second knows what the first already judged.
    auto seen = std::make_shared<SeenNames>();

    // A first watcher finds one recent file there and reports another, then goes.
    write(folder / there);
    auto first = startWatching(false, seen);
    write(folder / reportedBefore);
    ASSERT_TRUE(waitForReport(reportedBefore));
    // Releasing the first watcher leaves `seen` seeded for the next one.
    first.reset();
    EXPECT_TRUE(seen->wasSeeded());

    // While no watcher is there, a screenshot is saved and an old one copied in.
    write(folder / savedMeanwhile);
    write(folder / oldCopy);
    // Dating the copy 20 s back puts it outside the catch-up window; the file saved meanwhile
    // keeps its real write time.
    setModified(folder / oldCopy, now - 20s);
    recorder.clear();
    // The expected reports exclude `there` and `reportedBefore`, although both are recent, because
    // the first watcher already judged them.
    auto again = startWatching(true, seen);
    ASSERT_TRUE(waitForReport(savedMeanwhile));
    settle();
    EXPECT_EQ(reported(), std::vector<std::string>{savedMeanwhile});
}

TEST_F(ScreenshotWatcherWatchingTest, CatchingUpReportsInListingOrder) {
    for (int i = 0; i < 5; ++i) write(folder / ("Screenshot from 2024-01-01 12-00-0" + std::to_string(i) + ".png"));
    std::vector<std::string> names;
    // The order the watcher's own listing gives, compared with the order of the reports below.
    for (const auto& candidate : listed(folder)) names.push_back(candidate.name);

    auto watcher = startWatching(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported().size() == 5; }, eventTimeoutMs));
    EXPECT_EQ(reported(), names);
}

TEST_F(ScreenshotWatcherWatchingTest, ReleasingAWatcherBeforeItsQueueRunsLeavesNothingBehind) {
    auto watcher = makeWatcher();
    watcher->start();
    // Released at once, possibly before the queue has attached to the folder at all.
    watcher.reset();
    // Its queue may or may not have got to the folder first; nothing comes after the release.
    const int readies = recorder.readies();
    EXPECT_LE(readies, 1);
    // Delivers any calls that were posted but not yet run, so a ready queued before the release
    // would show up here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.readies(), readies);
    EXPECT_TRUE(recorder.failures().empty());
}

TEST_F(ScreenshotWatcherWatchingTest, AReleaseWhileAttachingWinsOverTheReadyReport) {
    // Attaching reads the clock once the folder's events are set up, just before it would
    // report ready; it is held there until the release is done, which the releasing thread
    // shows by going to sleep in the kernel: it has nothing to wait for before the release
    // is done, and then waits for the queue's thread to end.
    std::atomic<bool> attaching = false;
    // Atomic because the clock lambda reads it on the watcher's thread.
    std::atomic<pid_t> releaser = 0;
    std::atomic<bool> sawTheReleaseDone = false;
    // The clock lambda is the hook into attaching: it spins until the releasing thread sleeps in
    // the kernel, taken as the release being done, or until the time-out passes.
    ScreenshotWatcher::Timing timing{[&] {
                                         attaching = true;
                                         const QDeadlineTimer patience(eventTimeoutMs);
                                         while (!patience.hasExpired()) {
                                             if (releaser != 0 && sleepsInTheKernel(releaser)) {
                                                 sawTheReleaseDone = true;
                                                 break;
                                             }
                                             // Yielding lets the releasing thread run while this
                                             // one polls.
                                             std::this_thread::yield();
                                         }
                                         return now;
                                     },
                                     [](std::chrono::milliseconds) { return true; }};
    auto watcher = std::make_unique<ScreenshotWatcher>(
        folder, [this](const std::filesystem::path& file) { recorder.screenshot(file, 0); },
        [this](const std::string& text) { recorder.failure(text); }, [this] { recorder.ready(); }, false, timing);
    watcher->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return attaching.load(); }, eventTimeoutMs));
    // Set before the release so the spinning clock watches the thread that runs the destructor.
    releaser = ::gettid();
    watcher.reset();
    EXPECT_TRUE(sawTheReleaseDone) << "attaching went on before the release was done";
    // A release that finishes first must stop the ready report, even though attaching went on
    // afterwards.
    EXPECT_EQ(recorder.readies(), 0);
    EXPECT_TRUE(recorder.failures().empty());
}

TEST_F(ScreenshotWatcherWatchingTest, StoppingAndReleasingAWatchingWatcherEndsItQuietly) {
    auto watcher = startWatching();
    watcher->stop();
    watcher.reset();
    EXPECT_TRUE(recorder.screenshots().empty());
    EXPECT_TRUE(recorder.failures().empty());
}

class ScreenshotMarkWatchingTest : public ScreenshotWatcherWatchingTest {
protected:
    // A probe file in staging tests whether user attributes can be set here; if they cannot, every
    // test in this group is skipped.
    void SetUp() override {
        ScreenshotWatcherWatchingTest::SetUp();
        write(staging / "probe");
        // The mark is the attribute name with an empty value.
        if (::setxattr((staging / "probe").c_str(), platform::ScreenCaptureMark::attributeName, "", 0, 0) != 0) {
            GTEST_SKIP() << "this file system refuses user attributes";
        }
    }
};

TEST_F(ScreenshotMarkWatchingTest, AFileCarryingTheMarkIsReportedWhateverItsName) {
    auto watcher = startWatching();
    // The marked probe is moved in under a name that does not look like a screenshot.
    std::filesystem::rename(staging / "probe", folder / "photo.png");
    ASSERT_TRUE(waitForReport("photo.png"));
}

TEST_F(ScreenshotMarkWatchingTest, AnUnmarkedFileIsNeverReportedEvenOnceItIsMarked) {
    auto watcher = startWatching();
    write(folder / "photo.png");
    settle();
    // The mark is added only after the file was first judged unmarked. The rewrite below must not
    // change that judgement.
    ASSERT_EQ(::setxattr((folder / "photo.png").c_str(), platform::ScreenCaptureMark::attributeName, "", 0, 0), 0);
    write(folder / "photo.png", "written again");
    settle();
    EXPECT_TRUE(reported().empty());
}

// Loses the right to read root-owned private folders while it lives; none when the
// process cannot switch users.
class AsAnotherUser {
public:
    // Switches only when the process runs as the superuser and the switch succeeds; otherwise the
    // object does nothing at all.
    AsAnotherUser() : switched_(::geteuid() == 0 && ::seteuid(65534) == 0) {}
    ~AsAnotherUser() {
        // Switches back to the superuser only when it switched away, so the destructor never tries
        // to gain rights it did not have.
        if (switched_) (void)::seteuid(0);
    }
    // Not copyable, so the switch back happens once.
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;

private:
    bool switched_;
};

// As the effective user: plain access() asks for the real one, who may be the superuser.
bool canRead(const std::filesystem::path& folder) {
    // AT_EACCESS checks the effective user, which is what AsAnotherUser changes.
    return ::faccessat(AT_FDCWD, folder.c_str(), R_OK, AT_EACCESS) == 0;
}

TEST_F(ScreenshotWatcherWatchingTest, AFolderThatCannotBeReadFailsWithTheUnreadableTextAndNeverGetsReady) {
    write(root / "plain");
    ASSERT_EQ(::chmod(folder.c_str(), 0), 0);
    // The three cases are a missing path, a plain file, and a folder with no permissions at all.
    const std::filesystem::path cases[] = {root / "missing", root / "plain", folder};
    for (const auto& directory : cases) {
        recorder.clear();
        {
            AsAnotherUser other;
            // When permissions are not enforced, even another user can read the folder, so this
            // case is skipped.
            if (directory == folder && canRead(folder)) continue;  // permissions not enforced
            // Declared after `other`, so the watcher is released before the user switches back.
            auto watcher = makeWatcher(false, directory);
            watcher->start();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.failures().empty(); }, eventTimeoutMs)) << directory;
        }
        // Exactly one failure is expected, carrying the text for that directory, and no ready
        // report.
        EXPECT_EQ(recorder.failures(), std::vector<std::string>{ScreenshotWatcher::unreadableMessage(directory)});
        EXPECT_EQ(recorder.readies(), 0);
    }
    ::chmod(folder.c_str(), 0700);
}

TEST_F(ScreenshotWatcherWatchingTest, AFolderDeletedMovedOrReplacedWhileWatchedIsReportedUnreadable) {
    enum class Loss { deleted, moved, replacedByAFile };
    for (const Loss loss : {Loss::deleted, Loss::moved, Loss::replacedByAFile}) {
        // Each round starts from a fresh folder with no leftover "moved" folder from the round
        // before.
        std::filesystem::remove_all(root / "moved");
        std::filesystem::create_directories(folder);
        recorder.clear();
        auto watcher = startWatching();
        switch (loss) {
        case Loss::deleted:
            std::filesystem::remove_all(folder);
            break;
        case Loss::moved:
            std::filesystem::rename(folder, root / "moved");
            break;
        case Loss::replacedByAFile:
            std::filesystem::remove_all(folder);
            // A regular file now stands at the folder's path.
            write(folder);
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.failures().empty(); }, eventTimeoutMs)) << int(loss);
        // The message always names the watched path, even when the folder was moved elsewhere.
        EXPECT_EQ(recorder.failures(), std::vector<std::string>{ScreenshotWatcher::unreadableMessage(folder)});
        watcher.reset();
        // Removes whatever now stands at the folder's path, whether a folder or a file.
        std::filesystem::remove_all(folder);
    }
}

TEST_F(ScreenshotWatcherWatchingTest, AFolderMadeUnreadableWhileWatchedIsReportedUnreadable) {
    // The superuser reads every folder, so there the folder is handed to another user who
    // watches it and then shuts it.
    const bool superuser = ::geteuid() == 0;
    if (superuser) {
        // Lets other users pass through the root without listing it, so the switched user can
        // reach the folder.
        ASSERT_EQ(::chmod(root.c_str(), 0711), 0);
        // Gives the folder to the other user, so that user can later take its own read permission
        // away.
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    const auto expected = std::vector<std::string>{ScreenshotWatcher::unreadableMessage(folder)};
    bool enforced = true;
    {
        AsAnotherUser other;
        auto watcher = startWatching();
        // Taking away the folder's permissions while it is being watched should make the watcher
        // report it as unreadable.
        ASSERT_EQ(::chmod(folder.c_str(), 0), 0);
        // Checked as the switched user; the wait is needed only when permissions are enforced.
        enforced = !canRead(folder);
        if (enforced) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.failures().empty(); }, eventTimeoutMs));
        }
        ::chmod(folder.c_str(), 0700);
    }
    // Skipped after the scope ends, once the user has switched back and the folder's permissions
    // are restored.
    if (!enforced) GTEST_SKIP() << "permissions are not enforced here";
    EXPECT_EQ(recorder.failures(), expected);
}

}  // namespace
}  // namespace pelmora
