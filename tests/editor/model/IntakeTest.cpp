/*
 * Tests how images reach the editor: from the open dialog, from the pasteboard and through
 * prepareShot, decoding on the test runner before landing on the stage. Each arrival takes a
 * number from background().arrival. A result whose number has since been overtaken is reported as
 * skipped, and cancelArrivals silences pending ones. The tests cover dialog start folders, names
 * taken from file names, failure toasts for unreadable or oversized data, and decoding of GIF, BMP
 * and WebP. They also cover an undoable replacement when the stage was edited during decoding, and
 * a held stage while arrivals pile up.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "editor/model/OutputServicesTestSupport.h"
#include "platform/codecs/ImageFormatMakers.h"
#include "platform/desktop/DesktopTestSupport.h"

namespace pelmora::testing {
namespace {

using Pasted = ScreenshotImage::Pasted;

class IntakeTest : public OutputServicesTest {};

TEST_F(IntakeTest, OpeningIntoAnEmptyEditorPutsTheShotOnStageWithItsName) {
    fileDialogs.answerOpen(pngFile("Window.png", 64, 40));
    model->open();
    // open only queues the decoding; runAll runs it and lands the shot.
    runner.runAll();

    ASSERT_TRUE(model->source());
    EXPECT_EQ(model->original()->width(), 64);
    // The name is the file name without its extension.
    EXPECT_EQ(model->sourceName(), "Window");
    EXPECT_EQ(toastText(), "Screenshot beautified");
    // An opened file sends one opened_file action.
    EXPECT_EQ(coreActions(), std::vector<std::string>{"opened_file"});
    const auto& request = std::get<platform::OpenImageRequest>(fileDialogs.requests().at(0));
    EXPECT_EQ(request.message, "Choose a screenshot to beautify");
    EXPECT_EQ(request.prompt, "Open");
}

TEST_F(IntakeTest, TheOpenDialogStartsInPicturesThenWhereTheLastFileWasChosen) {
    QTemporaryDir home;
    platform::testing::ScopedEnvironment fakeHome("HOME", home.path().toStdString());
    const std::filesystem::path pictures = std::filesystem::path(home.path().toStdString()) / "Pictures";
    std::filesystem::create_directories(pictures);
    const auto startFolder = [this](std::size_t request) {
        return std::get<platform::OpenImageRequest>(fileDialogs.requests().at(request)).folder;
    };

    model->open();   // cancelled: nothing to remember
    EXPECT_EQ(startFolder(0), pictures);
    fileDialogs.answerOpen(pngFile("Window.png"));
    model->open();
    runner.runAll();
    // The first choice was made from Pictures; only a later request starts in the chosen file's
    // folder.
    EXPECT_EQ(startFolder(1), pictures);
    model->open();
    EXPECT_EQ(startFolder(2), folderPath());

    // Kept in the store: a later run starts there too.
    auto s = services();
    // A second model on the same services reads the remembered folder from the store.
    s.fileDialogs = &fileDialogs;
    EditorModel later(s);
    later.open();
    EXPECT_EQ(startFolder(3), folderPath());
}

TEST_F(IntakeTest, ADismissedOpenPanelChangesNothingAndSendsNothing) {
    model->open();
    runner.runAll();
    EXPECT_FALSE(model->source());
    EXPECT_FALSE(model->toast());
    EXPECT_TRUE(coreActions().empty());
}

TEST_F(IntakeTest, TheNewestArrivalWinsWhicheverFinishesFirst) {
    fileDialogs.answerOpen(pngFile("first.png", 30, 20));
    fileDialogs.answerOpen(pngFile("second.png", 50, 20));
    model->open();
    model->open();
    // Both opens took a number before either ran, so the counter already stands at 2.
    EXPECT_EQ(model->background().arrival, 2);

    runner.runAll();   // the first comes back first, already overtaken
    EXPECT_EQ(model->original()->width(), 50);
    EXPECT_EQ(model->sourceName(), "second");
    // Each open counts one action, the overtaken one included.
    EXPECT_EQ(coreActions(), (std::vector<std::string>{"opened_file", "opened_file"}));
}

TEST_F(IntakeTest, AnOvertakenArrivalSaysItWasSkipped) {
    model->loadImage(Pasted::file(pngFile("first.png")));
    model->loadImage(Pasted::data(pngOf(20, 20)));
    runner.runDetached();
    // Running detached work and then main-thread work delivers the older result after the newer
    // arrival has taken its number.
    runner.runMain();
    // A skipped file is named by its stem.
    EXPECT_EQ(toastText(), "Skipped first — a newer image came in");
}

TEST_F(IntakeTest, APastedImageOvertakenIsNamedAsSuch) {
    model->loadImage(Pasted::data(pngOf(20, 20)));
    model->loadImage(Pasted::file(pngFile("later.png")));
    runner.runDetached();
    runner.runMain();
    EXPECT_EQ(toastText(), "Skipped the pasted image — a newer image came in");
}

TEST_F(IntakeTest, AnEditDuringPreparationReplacesTheStageWithAnUndo) {
    const auto earlier = loadShot();
    model->loadImage(Pasted::file(pngFile("arrival.png", 80, 50)));
    slide(model->settings().padding + 12);   // edited while the file decodes
    const auto edited = model->settings();
    runner.runAll();

    EXPECT_EQ(model->original()->width(), 80);
    EXPECT_EQ(model->sourceName(), "arrival");
    EXPECT_EQ(toastText(), EditorModel::openedReplacedText);
    ASSERT_TRUE(toastOffersUndo());

    // The toast action is the undo: it restores the earlier shot object and the edited settings,
    // and the work stays unsaved.
    model->toast()->action();
    EXPECT_TRUE(model->source()->isSameObject(earlier));
    EXPECT_EQ(model->settings(), edited);
    EXPECT_TRUE(model->hasUnsavedWork());
}

TEST_F(IntakeTest, CancelledArrivalsEndInSilence) {
    model->loadImage(Pasted::file(pngFile("late.png")));
    // Cancelled before the runner ran, so the decoded result is dropped without a toast.
    model->cancelArrivals();
    runner.runAll();
    EXPECT_FALSE(model->source());
    EXPECT_FALSE(model->toast());
}

TEST_F(IntakeTest, AfterACancelAndANewArrivalAnOlderResultCountsAsSkipped) {
    model->loadImage(Pasted::file(pngFile("old.png")));
    model->cancelArrivals();
    model->loadImage(Pasted::file(pngFile("new.png")));
    runner.runDetached();
    runner.runMain();
    // Cancelling does not stop the numbering, so the newer arrival still makes the old result
    // count as skipped.
    EXPECT_EQ(toastText(), "Skipped old — a newer image came in");
}

TEST_F(IntakeTest, BadFilesEndWithTheirFailureTextAndLeaveTheStageAlone) {
    const auto shot = loadShot();
    const Bytes valid = pngOf(40, 30);
    // The cases are empty bytes, text, a PNG cut after 40 bytes, a header claiming 300x200 with no
    // data, and a header claiming 20000x20000, which only the last reports as too large. The stage
    // keeps the earlier shot each time.
    const struct {
        const char* name;
        Bytes bytes;
        const char* text;
    } cases[] = {
        {"empty.png", {}, ScreenshotImage::unreadableText},
        {"notes.png", Bytes{'n', 'o', 't', 'e', 's'}, ScreenshotImage::unreadableText},
        {"cut.png", Bytes(valid.begin(), valid.begin() + 40), ScreenshotImage::unreadableText},
        {"lying.png", pngHeader(300, 200), ScreenshotImage::unreadableText},
        {"huge.png", pngHeader(20000, 20000), ScreenshotImage::tooLargeText},
    };
    for (const auto& c : cases) {
        model->loadImage(Pasted::file(writeFile(path(c.name), c.bytes)));
        runner.runAll();
        EXPECT_EQ(toastText(), c.text) << c.name;
        EXPECT_TRUE(model->source()->isSameObject(shot)) << c.name;
    }
}

TEST_F(IntakeTest, PasteWithAnEmptyClipboardSaysSoAndAsksNothing) {
    editedShot(160, 100);
    // paste returns false when it takes nothing, and no alert is shown.
    EXPECT_FALSE(model->paste(pasteboard));
    EXPECT_EQ(toastText(), "No image on the clipboard — copy one first");
    EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(IntakeTest, PasteOfImageDataOverTheLimitsSaysTooLargeAndAsksNothing) {
    editedShot(160, 100);
    // A header claiming width 16385 is refused at paste time, and paste returns false.
    pasteboard.setContents({{}, {{platform::Pasteboard::pngType, pngHeader(16385, 10)}}});
    EXPECT_FALSE(model->paste(pasteboard));
    EXPECT_EQ(toastText(), ScreenshotImage::tooLargeText);
    EXPECT_TRUE(alerts.shown().empty());
}

TEST_F(IntakeTest, PastedImageDataLandsWithoutANameAndSendsNothing) {
    pasteboard.setContents({{}, {{platform::Pasteboard::pngType, pngOf(24, 12)}}});
    EXPECT_TRUE(model->paste(pasteboard));
    runner.runAll();
    EXPECT_EQ(model->original()->width(), 24);
    // Pasted data has no name and sends no action, unlike an opened file.
    EXPECT_EQ(model->sourceName(), std::nullopt);
    EXPECT_TRUE(coreActions().empty());
}

// Half-transparent red in each format; GIF has no partial alpha, so it is opaque there.
platform::Pixel8 translucentRed(int, int) { return {255, 0, 0, 128}; }
const std::vector<GifColorType> redAndClear{{255, 0, 0}, {0, 0, 0}};

struct FormatCase {
    const char* name;
    const char* type;
    Bytes bytes;
    platform::Pixel8 pixel;  // premultiplied, as it lands
};

std::vector<FormatCase> formatCases() {
    using namespace platform::testing;
    // Columns below 6 take palette entry 0, which is red, so the sampled pixel (1,1) is opaque red
    // in the GIF.
    const GifFrame frame{0, 0, 9, 5, false, {}, 1, [](int x, int) { return std::uint8_t(x < 6 ? 0 : 1); }};
    // For BMP and WebP, premultiplying red 255 by alpha 128 gives 255*128/255 = 128, hence {128,
    // 0, 0, 128}.
    return {
        {"gif", platform::Pasteboard::gifType, writeGif({9, 5, redAndClear, {frame}}), {255, 0, 0, 255}},
        {"bmp", platform::Pasteboard::bmpType,
         writeBmp({124, 9, 5, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, bmpRows(9, 5, 32, false, translucentRed)}),
         {128, 0, 0, 128}},
        {"webp", platform::Pasteboard::webpType, writeWebp(9, 5, WebpKind::lossless, translucentRed), {128, 0, 0, 128}},
    };
}

TEST_F(IntakeTest, PastedGifBmpAndWebpDataLandWithTheirPixels) {
    for (const auto& c : formatCases()) {
        pasteboard.setContents({{}, {{c.type, c.bytes}}});
        EXPECT_TRUE(model->paste(pasteboard)) << c.name;
        runner.runAll();
        ASSERT_TRUE(model->original()) << c.name;
        EXPECT_EQ(model->original()->width(), 9) << c.name;
        EXPECT_EQ(model->original()->height(), 5) << c.name;
        // Pixel (1,1) lies in the red area for every format.
        const platform::Pixel8 p = model->original()->pixel(1, 1);
        EXPECT_EQ(std::vector<int>({p.r, p.g, p.b, p.a}), std::vector<int>({c.pixel.r, c.pixel.g, c.pixel.b, c.pixel.a}))
            << c.name;
    }
    // A WebP canvas 16385 wide is also refused at paste time as too large.
    pasteboard.setContents({{}, {{platform::Pasteboard::webpType, platform::testing::webpCanvas(16385, 4, true)}}});
    EXPECT_FALSE(model->paste(pasteboard));
    EXPECT_EQ(toastText(), ScreenshotImage::tooLargeText);
}

TEST_F(IntakeTest, OpenedGifBmpAndWebpFilesLandWithTheirNames) {
    for (const auto& c : formatCases()) {
        fileDialogs.answerOpen(writeFile(path(std::string("Shot.") + c.name), c.bytes));
        model->open();
        runner.runAll();
        ASSERT_TRUE(model->original()) << c.name;
        EXPECT_EQ(model->original()->width(), 9) << c.name;
        // The stem comes out as Shot whatever the extension.
        EXPECT_EQ(model->sourceName(), "Shot") << c.name;
        EXPECT_EQ(toastText(), "Screenshot beautified") << c.name;
    }
}

TEST_F(IntakeTest, PastedFileThatCannotBeDecodedIsUnreadable) {
    pasteboard.setContents({{writeFile(path("broken.png"), pngHeader(100, 100))}, {}});
    // A file on the pasteboard passes paste, which returns true, and fails only once it is
    // decoded.
    EXPECT_TRUE(model->paste(pasteboard));
    runner.runAll();
    EXPECT_EQ(toastText(), ScreenshotImage::unreadableText);
}

TEST_F(IntakeTest, EdgeBalancingFollowsTheStoredPreferenceAndIsOnForAnythingButABoolean) {
    // Edge balancing is on with no stored value and for a string value; only a stored boolean
    // false turns it off.
    EXPECT_TRUE(model->storedBalanceEdges());
    standardDefaults->set("balanceEdges", std::string("no"));
    EXPECT_TRUE(model->storedBalanceEdges());
    standardDefaults->set("balanceEdges", false);
    EXPECT_FALSE(model->storedBalanceEdges());
}

TEST_F(IntakeTest, TheWatcherTakesAFreshNumberForEachPreparation) {
    std::optional<ArrivalOutcome> outcome;
    const auto image = solidImage(10, 10, {1, 2, 3, 255});
    // prepareShot numbers the arrival at call time, before the loader runs.
    model->prepareShot(0, true, [image] { return EditorModel::LoadedImage{image, "watched"}; },
                       [&](ArrivalOutcome o) { outcome = std::move(o); });
    EXPECT_EQ(model->background().arrival, 1);
    runner.runAll();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, ArrivalOutcome::Kind::ready);
    EXPECT_EQ(outcome->name, "watched");
}

// Screenshots that keep coming while the export sheet is open: an arrival that a newer one
// overtakes lets its picture go at once, so that one picture waits whatever the count, and
// the newest lands once the stage is free.
TEST_F(IntakeTest, OfArrivalsWaitingForTheStageOnlyTheNewestKeepsItsPicture) {
    standardDefaults->set("balanceEdges", false);
    const int count = 8;
    // The test's own share of each arrival's pixels: detached once the model has let go.
    std::vector<QImage> pictures(count);
    std::vector<ArrivalOutcome::Kind> outcomes;
    const auto keptPictures = [&] {
        return std::count_if(pictures.begin(), pictures.end(),
                             [](const QImage& picture) { return !picture.isNull() && !picture.isDetached(); });
    };
    {
        // While the guard lives the stage is held, so each ready arrival waits instead of landing,
        // and all eight are counted as waiting.
        const StageHold::Guard held = model->holdStage();
        for (int i = 0; i < count; ++i) {
            model->prepareShot(
                0, true,
                [i, &pictures] {
                    const auto image = solidImage(40 + i, 30, {std::uint8_t(i), 2, 3, 255});
                    pictures[std::size_t(i)] = image.qImage();
                    return EditorModel::LoadedImage{image, "shot-" + std::to_string(i)};
                },
                [this, &outcomes](ArrivalOutcome outcome) {
                    outcomes.push_back(outcome.kind);
                    // Only an outcome that carries a shot is handed on to loadNewerShot.
                    if (outcome.shot) {
                        model->loadNewerShot(*outcome.shot, outcome.name, EditorModel::newScreenshotReplacedText,
                                             outcome.cameOverWorkAtRisk);
                    }
                });
            runner.runAll();
            // After each run only one picture is still shared, that of the latest arrival.
            EXPECT_EQ(keptPictures(), 1) << "after arrival " << i;
        }
        EXPECT_EQ(model->landingsWaiting(), std::size_t(count));
        EXPECT_FALSE(model->source());
    }
    // Leaving the scope released the guard, so this run lands the newest arrival: width 40 + 7 =
    // 47, named shot-7.
    runner.runAll();
    ASSERT_TRUE(model->source());
    EXPECT_EQ(model->source()->width(), 40 + count - 1);
    EXPECT_EQ(model->sourceName(), "shot-" + std::to_string(count - 1));
    EXPECT_EQ(keptPictures(), 1);
    // The expected order is seven superseded outcomes followed by one ready.
    std::vector<ArrivalOutcome::Kind> expected(count - 1, ArrivalOutcome::Kind::superseded);
    expected.push_back(ArrivalOutcome::Kind::ready);
    EXPECT_EQ(outcomes, expected);
}

}  // namespace
}  // namespace pelmora::testing
