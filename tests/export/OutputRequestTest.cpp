/*
 * Checks that an OutputRequest renders off the main thread through a ManualTaskRunner. Its result,
 * either encoded bytes with the rendered size or an OutputFailure, reaches the callback only once
 * the main queue runs. Writing a request either replaces the target file whole or leaves it
 * untouched. The fixture gives each test its own folder and counts every entry in it, so a
 * leftover temporary fails the count. Further tests cover how OutputFileError turns errno values
 * and platform::FileError into sentences, kinds and codes, concurrent saves into one folder, and
 * equality by source object.
 */
#include "export/OutputRequest.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QObject>

#include "export/OutputFile.h"
#include "export/OutputRender.h"
#include "platform/codecs/ImageIO.h"
#include "platform/desktop/FileError.h"
#include "platform/desktop/UserFiles.h"
#include "platform/desktop/WrittenFiles.h"
#include "platform/tasks/Tasks.h"
#include "render/SyntheticImages.h"
#include "support/LeftTemporaries.h"
#include "support/TemporarySteps.h"

namespace pelmora {
namespace {

namespace fs = std::filesystem;
using platform::Image;
using platform::ManualTaskRunner;
using platform::TaskPriority;

// Opaque red in 8-bit channels; no test reads the colour back, the source only has to render.
constexpr platform::Pixel8 red{255, 0, 0, 255};

// A plain composition (padding only) keeps these renders quick under the sanitizers.
OutputRequest requestFor(ExportPreset preset, ExportFormat format = ExportFormat::png) {
    BeautifySettings settings = BeautifySettings::standard();
    settings.background = Background::solid({0, 0, 1, 1});
    settings.shadow = {0, 0, 0};
    settings.glow = {0};
    settings.grain = {0};
    settings.tilt = {0, 0, 0, 2.2};
    // The source is only 40 × 30, so the expected sizes in the tests come from the presets, not
    // from this image.
    return {testing::solidImage(40, 30, red), settings, preset, format};
}

// Reads the file as raw bytes; when the file is missing the stream fails, the iterators meet at
// once and the result is empty.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& file, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller reads the file or writes it again.
    std::ofstream(file, std::ios::binary) << text;
}

class OutputRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep concurrent test processes and separate tests out
        // of each other's folders; removing the folder first clears what a killed earlier run left
        // behind.
        folder_ = fs::temp_directory_path() /
                  ("pelmora-output-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Files in the folder, hidden temporaries included.
    std::size_t fileCount() const {
        // directory_iterator skips "." and "..", so only real entries count; a temporary left
        // beside the target makes this 2 instead of 1.
        return std::size_t(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    std::optional<OutputFailure> runWrite(const OutputRequest& request, const fs::path& file) {
        // The outer optional tells "callback never ran" (empty) apart from "ran and succeeded"
        // (holding an empty inner optional).
        std::optional<std::optional<OutputFailure>> outcome;
        request.write(runner_, &receiver_, file,
                      [&](std::optional<OutputFailure> failure) { outcome = std::move(failure); });
        // Before anything runs, the write must have queued exactly one task, at userInitiated
        // priority.
        EXPECT_EQ(runner_.waitingPriorities(), std::deque{TaskPriority::userInitiated});
        runner_.runAll();
        EXPECT_TRUE(outcome.has_value());
        // Gives nullopt both on success and when the callback never ran; the EXPECT above is what
        // catches the second case.
        return outcome ? *outcome : std::nullopt;
    }

    fs::path folder_;
    ManualTaskRunner runner_;
    // Passed as the context object that receives the callback on the main thread.
    QObject receiver_;
};

TEST_F(OutputRequestTest, EncodeHandsBackTheBytesAndTheRenderedSizeOnTheMainThread) {
    struct Row {
        ExportPreset preset;
        ExportFormat format;
        std::int64_t width, height;
    };
    const OutputRequest sample = requestFor(ExportPreset::platform(ExportPlatform::readme));
    // Only the readme width, 1280, is fixed here; the expected height is taken from a direct
    // render of the same request.
    const platform::Size readme = renderForOutput(sample.source, sample.settings, sample.preset).size();
    const Row rows[] = {
        {ExportPreset::platform(ExportPlatform::twitter), ExportFormat::png, 1600, 900},
        {ExportPreset::platform(ExportPlatform::linkedIn), ExportFormat::jpeg, 1200, 627},
        {ExportPreset::platform(ExportPlatform::readme), ExportFormat::png, 1280, std::int64_t(readme.height)},
    };
    for (const Row& row : rows) {
        std::optional<OutputResult<EncodedOutput>> outcome;
        requestFor(row.preset, row.format).encode(runner_, &receiver_, [&](OutputResult<EncodedOutput> r) {
            outcome = std::move(r);
        });
        EXPECT_EQ(runner_.waitingPriorities(), std::deque{TaskPriority::userInitiated});
        // Runs the background part alone and asserts that there was such a task to run.
        ASSERT_TRUE(runner_.runDetached());
        EXPECT_FALSE(outcome.has_value());   // only the main thread receives it
        // Only now, with the main queue run, may the result arrive.
        runner_.runMain();
        ASSERT_TRUE(outcome.has_value());
        const auto* output = std::get_if<EncodedOutput>(&*outcome);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->width, row.width);
        EXPECT_EQ(output->height, row.height);
        // Reads the format and size from the encoded bytes themselves, so the reported width and
        // height must agree with the data.
        const platform::ImageProperties file = platform::ImageIO::properties(output->data);
        EXPECT_EQ(file.format, row.format == ExportFormat::png ? platform::ImageFormat::png
                                                                : platform::ImageFormat::jpeg);
        EXPECT_EQ(file.width, row.width);
        EXPECT_EQ(file.height, row.height);
    }
}

TEST_F(OutputRequestTest, EncodeFailureComesBackWithTheToastText) {
    std::optional<OutputResult<EncodedOutput>> outcome;
    // A custom size of 9000 × 100 must fail, and the failure carries the sentence shown to the
    // user.
    requestFor(ExportPreset::custom({9000, 100}))
        .encode(runner_, &receiver_, [&](OutputResult<EncodedOutput> r) { outcome = std::move(r); });
    runner_.runAll();
    ASSERT_TRUE(outcome.has_value());
    const auto* failure = std::get_if<OutputFailure>(&*outcome);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->text(), "Too large to make at this size. Try a smaller size.");
}

TEST_F(OutputRequestTest, TheJobKeepsItsOwnCopyOfTheRequest) {
    OutputRequest request = requestFor(ExportPreset::platform(ExportPlatform::twitter));
    std::optional<OutputResult<EncodedOutput>> outcome;
    request.encode(runner_, &receiver_, [&](OutputResult<EncodedOutput> r) { outcome = std::move(r); });
    request = requestFor(ExportPreset::custom({9000, 9000}));   // the editor moves on
    // Emptying the source as well means a job that read the caller's request instead of its own
    // copy could not produce the 1600-wide Twitter result below.
    request.source = Image();
    runner_.runAll();
    ASSERT_TRUE(outcome && std::holds_alternative<EncodedOutput>(*outcome));
    EXPECT_EQ(std::get<EncodedOutput>(*outcome).width, 1600);
}

TEST_F(OutputRequestTest, WriteStoresTheFileAndReplacesOneThatWasThere) {
    const fs::path file = folder_ / "shot.png";
    // The old file is longer than the new PNG, so a write that only overwrote in place would leave
    // its tail and break the header read below.
    writeText(file, "an older, longer file that must vanish whole");
    // nullopt means the callback reported success; the YouTube preset gives 1280 × 720.
    EXPECT_EQ(runWrite(requestFor(ExportPreset::platform(ExportPlatform::youTube)), file), std::nullopt);
    const std::string bytes = contents(file);
    const platform::ImageProperties properties = platform::ImageIO::properties(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(properties.width, 1280);
    EXPECT_EQ(properties.height, 720);
    // One entry: the new file took the old one's place and no temporary is left beside it.
    EXPECT_EQ(fileCount(), 1u);
    // Known as ours, so a watcher of this folder never takes the export for a screenshot.
    EXPECT_TRUE(platform::WrittenFiles::shared().contains(file));
}

TEST_F(OutputRequestTest, FailedRenderWritesNothingAndKeepsTheOldFile) {
    const fs::path file = folder_ / "shot.png";
    writeText(file, "previous");
    const std::optional<OutputFailure> failure =
        runWrite(requestFor(ExportPreset::custom({100, -1})), file);
    ASSERT_TRUE(failure.has_value());
    // renderError being set tells a rendering failure apart from a file failure.
    EXPECT_NE(failure->renderError(), nullptr);
    EXPECT_EQ(failure->text(),
              "Couldn't render this screenshot. Try again, or send feedback if it keeps happening.");
    // The old content is untouched and, per the next check, no temporary remains.
    EXPECT_EQ(contents(file), "previous");
    EXPECT_EQ(fileCount(), 1u);
}

TEST_F(OutputRequestTest, WriteIntoAMissingFolderFailsWithItsOwnText) {
    const std::optional<OutputFailure> failure =
        runWrite(requestFor(ExportPreset::platform(ExportPlatform::twitter)), folder_ / "gone" / "shot.png");
    ASSERT_TRUE(failure.has_value());
    ASSERT_NE(failure->fileError(), nullptr);
    EXPECT_EQ(failure->fileError()->kind(), OutputFileError::Kind::folderMissing);
    EXPECT_EQ(failure->text(),
              "Couldn't save \u201Cshot.png\u201D because the folder \u201Cgone\u201D doesn't exist.");
    // The write must not create the missing folder on its way.
    EXPECT_FALSE(fs::exists(folder_ / "gone"));
}

TEST_F(OutputRequestTest, WriteOverAFolderFailsAndLeavesNoTemporaryFile) {
    // The target name is taken by a directory, which must survive the failed write.
    fs::create_directory(folder_ / "shot.png");
    const std::optional<OutputFailure> failure =
        runWrite(requestFor(ExportPreset::platform(ExportPlatform::twitter)), folder_ / "shot.png");
    ASSERT_TRUE(failure.has_value());
    ASSERT_NE(failure->fileError(), nullptr);
    EXPECT_EQ(failure->fileError()->kind(), OutputFileError::Kind::isFolder);
    EXPECT_TRUE(fs::is_directory(folder_ / "shot.png"));
    // The only entry is that directory: the temporary made for the write was removed.
    EXPECT_EQ(fileCount(), 1u);
}

TEST_F(OutputRequestTest, WriteIntoAFolderThatRefusesFilesFails) {
    // sysfs refuses new files even to root, unlike a folder without write permission.
    if (!fs::is_directory("/sys/kernel")) GTEST_SKIP() << "no sysfs here";
    const std::optional<OutputFailure> failure =
        runWrite(requestFor(ExportPreset::platform(ExportPlatform::twitter)), "/sys/kernel/shot.png");
    ASSERT_TRUE(failure.has_value());
    ASSERT_NE(failure->fileError(), nullptr);
    // Nothing was created even though the failure happened in a system folder.
    EXPECT_FALSE(fs::exists("/sys/kernel/shot.png"));
}

// Writing an output removes the temporaries that killed writes of ours left in its folder,
// and nothing else.
TEST_F(OutputRequestTest, WritingAnOutputRemovesOnlyOurOwnLeftTemporaries) {
    // The helper prepares the folder before the write; afterwards the folder's names must equal
    // what kept() gives with out.png added.
    const platform::testing_support::LeftTemporaries left(folder_);
    const std::vector<std::uint8_t> bytes{'p', 'n', 'g'};
    writeOutputFile(folder_ / "out.png", bytes);
    EXPECT_EQ(left.names(), left.kept({"out.png"}));
    EXPECT_EQ(contents(folder_ / "out.png"), "png");
}

// The temporary stays open, and so locked against the sweeps of other writes, until it has
// taken the file's name.
TEST_F(OutputRequestTest, AnOutputHoldsItsTemporaryUntilAfterItsRename) {
    // The helper records file events in the folder; the test cannot run without it watching.
    platform::testing_support::TemporarySteps steps(folder_);
    ASSERT_TRUE(steps.isWatching());
    writeOutputFile(folder_ / "out.png", std::vector<std::uint8_t>{'p', 'n', 'g'});
    // The rename comes before the close, so the temporary is open the whole time it exists under
    // its own name.
    EXPECT_EQ(steps.steps(), (std::vector<std::string>{"moved from <temporary>", "moved to out.png", "closed out.png"}));
}

// Exports and quick saves of several writers into one folder on a volume whose clock runs
// an hour behind this machine's, so that every temporary looks long left behind: no write
// takes another's, and each save lands.
TEST_F(OutputRequestTest, WritersIntoOneFolderOnASkewedVolumeLoseNoSave) {
    // 4 writers × 100 saves must leave exactly 400 files.
    constexpr int writers = 4;
    constexpr int savesEach = 100;
    std::atomic<int> failures{0};
    {
        const platform::testing_support::SkewedStamps skewed(folder_, std::chrono::hours(1));
        std::vector<std::thread> threads;
        for (int writer = 0; writer < writers; ++writer) {
            threads.emplace_back([&, writer] {
                for (int save = 0; save < savesEach; ++save) {
                    // Each name is unique across writers and saves, and each file's bytes are its
                    // own name, so a lost, swapped or truncated save shows in the checks below.
                    const std::string name = std::to_string(writer) + "-" + std::to_string(save) + ".png";
                    const std::vector<std::uint8_t> bytes(name.begin(), name.end());
                    try {
                        // Even writers export and odd ones quick-save, so both ways of writing
                        // share the folder; either error type counts as a lost save.
                        if (writer % 2 == 0) writeOutputFile(folder_ / name, bytes);
                        else platform::createNewFile(folder_ / name, bytes);
                    } catch (const OutputFileError&) {
                        ++failures;
                    } catch (const platform::FileError&) {
                        ++failures;
                    }
                }
            });
        }
        // The skew is undone when this scope ends, after every thread has joined and before the
        // folder is checked.
        for (auto& thread : threads) thread.join();
    }
    EXPECT_EQ(failures, 0);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    // 400 entries and nothing more: no save is missing and no temporary is left.
    EXPECT_EQ(names.size(), std::size_t(writers * savesEach));
    for (const auto& name : names) EXPECT_EQ(contents(folder_ / name), name);
}

TEST(OutputFileErrorTest, SystemErrorsBecomeSentencesAndKeepTheirKind) {
    // The path need not exist; the expected sentences use only its file name and parent folder
    // name.
    const fs::path file = "/home/ada/Pictures/shot.png";
    using Kind = OutputFileError::Kind;
    struct Row {
        int error;
        Kind kind;
        std::string text;
    };
    // ENOSPC and EDQUOT both map to diskFull with the same sentence; EIO falls to other, whose
    // text embeds strerror.
    const Row rows[] = {
        {ENOENT, Kind::folderMissing,
         "Couldn't save \u201Cshot.png\u201D because the folder \u201CPictures\u201D doesn't exist."},
        {EACCES, Kind::permissionDenied,
         "Couldn't save \u201Cshot.png\u201D because you don't have permission to write in "
         "\u201CPictures\u201D."},
        {EROFS, Kind::readOnlyVolume, "Couldn't save \u201Cshot.png\u201D because \u201CPictures\u201D is read-only."},
        {ENOSPC, Kind::diskFull, "Couldn't save \u201Cshot.png\u201D because there isn't enough space."},
        {EDQUOT, Kind::diskFull, "Couldn't save \u201Cshot.png\u201D because there isn't enough space."},
        {EIO, Kind::other, std::string("Couldn't save \u201Cshot.png\u201D: ") + std::strerror(EIO) + "."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        const OutputFileError error = OutputFileError::fromErrno(row.error, file);
        EXPECT_EQ(error.description(), row.text);
        EXPECT_EQ(error.kind(), row.kind);
        // The kind is derived, but the original errno is kept as the code.
        EXPECT_EQ(error.code(), row.error);
    }
}

TEST(OutputFileErrorTest, AUserFilesErrorKeepsItsSentenceKindAndCode) {
    const platform::FileError cause(platform::FileError::Kind::alreadyExists, "/tmp/shot.png", EEXIST);
    const OutputFileError error(cause);
    // Built from a FileError, the description is the cause's own what() text, and the kind and
    // code carry over.
    EXPECT_EQ(error.description(), std::string(cause.what()));
    EXPECT_EQ(error.kind(), OutputFileError::Kind::alreadyExists);
    EXPECT_EQ(error.code(), EEXIST);
}

TEST(OutputFailureTest, OtherFailuresSaySomethingWentWrong) {
    const OutputFailure failure = [] {
        try {
            throw std::runtime_error("boom");
        } catch (...) {
            // current() reads the exception being handled, so it has to be called inside the
            // catch.
            return OutputFailure::current();
        }
    }();
    EXPECT_EQ(failure.text(), "Something went wrong. Try again, or send feedback if it keeps happening.");
}

TEST(OutputRequestEqualityTest, RequestsAreEqualOnlyForTheSameSourceObject) {
    const OutputRequest a = requestFor(ExportPreset::platform(ExportPlatform::twitter));
    OutputRequest b = a;
    // A copy shares the same source object and compares equal.
    EXPECT_EQ(a, b);
    // A new image with identical pixels is a different object, so the requests no longer compare
    // equal.
    b.source = testing::solidImage(40, 30, red);
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace pelmora
