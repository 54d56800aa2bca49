/*
 * Tests LaunchRequests, which the running application uses to act on a request forwarded by a
 * later launch. Activate calls the raise hook, open loads the first file that decodes, and
 * beautify takes its files or else the clipboard. Loading goes through an ImageService whose show
 * callback the fixture counts as `shown`, while `raised` counts the raise hook. The pasteboard is
 * a memory one the tests fill. handleFully runs the runner's detached jobs until the reply
 * callback fires, then the main jobs once; tests run the rest with runAll.
 */
#include "app/LaunchRequests.h"

#include <ostream>

#include <gtest/gtest.h>

#include "editor/model/EditorToast.h"
#include "editor/model/OutputServicesTestSupport.h"
#include "editor/model/ToastLine.h"
#include "support/ImageHeaders.h"
#include "platform/codecs/ImageFormatMakers.h"
#include "watch/ImageService.h"

namespace pelmora {

// Lets Google Test print a reply as its error text or "ok" in failure messages.
void PrintTo(const LaunchReply& reply, std::ostream* out) { *out << (reply.error ? *reply.error : "ok"); }

namespace {

using testing::pngOf;
using testing::writeFile;
using Verb = LaunchRequest::Verb;

class LaunchRequestsTest : public testing::OutputServicesTest {
protected:
    platform::MemoryPasteboard clipboard;
    int shown = 0;
    int raised = 0;
    std::unique_ptr<ImageService> service;
    std::unique_ptr<LaunchRequests> requests;

    // A file that is no image by content or name.
    std::filesystem::path textFile() const { return writeFile(path("readme.txt"), {'t', 'e', 'x', 't'}); }

    // The ImageService gets the model through a getter, the counting show callback and the runner.
    // LaunchRequests gets the service and the raise and pasteboard hooks.
    void SetUp() override {
        OutputServicesTest::SetUp();
        service = std::make_unique<ImageService>([this]() -> EditorModel& { return *model; }, [this] { ++shown; },
                                                 runner);
        requests = std::make_unique<LaunchRequests>(
            *service, LaunchRequests::Hooks{[this] { ++raised; }, [this]() -> platform::Pasteboard& { return clipboard; }});
    }

    // Handles `request` and runs the jobs until the reply has come; none when it never did.
    std::optional<LaunchReply> handle(const LaunchRequest& request) {
        const auto outcome = handleFully(request);
        if (!outcome) return std::nullopt;
        return outcome->reply;
    }
    // Stops running detached jobs once the reply has come or runDetached returns false. It then
    // runs the main jobs once, and gives nullopt when no reply was given.
    std::optional<LaunchRequests::Outcome> handleFully(const LaunchRequest& request) {
        std::optional<LaunchRequests::Outcome> outcome;
        requests->handle(request, [&outcome](const LaunchRequests::Outcome& answer) { outcome = answer; });
        while (!outcome && runner.runDetached()) {}
        runner.runMain();
        return outcome;
    }
};

// Activate only raises: the editor's show callback is not called.
TEST_F(LaunchRequestsTest, APlainLaunchBringsTheApplicationForward) {
    EXPECT_EQ(handle({Verb::activate, {}}), LaunchReply{});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(shown, 0);
}

// The missing file, /dev/zero, the folder and the text file are passed over. "first" opens and
// "second" is never loaded, with the editor shown once.
TEST_F(LaunchRequestsTest, OpenedFilesOpenTheFirstImageAndPassOverTheRest) {
    const auto text = writeFile(path("readme.txt"), {'t', 'e', 'x', 't'});
    const auto first = pngFile("first.png", 30, 20);
    const auto second = pngFile("second.png", 40, 20);
    const LaunchRequest request{Verb::open, {path("missing.png"), "/dev/zero", folderPath(), text, first, second}};
    EXPECT_EQ(handle(request), LaunchReply{});
    runner.runAll();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(model->sourceName(), "first");
}

// model->clear() before each case makes original() come only from that case. Each image is 17
// wide, and the file "Unnamed" has no extension.
TEST_F(LaunchRequestsTest, OpenedAndBeautifiedGifBmpAndWebpFilesOpen) {
    using namespace platform::testing;
    const auto green = [](int, int) { return platform::Pixel8{0, 160, 0, 255}; };
    const GifFrame frame{0, 0, 17, 9, false, {}, -1, [](int, int) { return std::uint8_t(0); }};
    struct Case {
        Verb verb;
        std::filesystem::path file;
        const char* name;
    };
    const Case cases[] = {
        {Verb::open, writeFile(path("Clip.gif"), writeGif({17, 9, {{0, 160, 0}, {0, 0, 0}}, {frame}})), "Clip"},
        {Verb::open, writeFile(path("Old.bmp"), writeBmp({40, 17, 9, 24, 0, {}, {}, bmpRows(17, 9, 24, false, green)})), "Old"},
        {Verb::open, writeFile(path("Web.webp"), writeWebp(17, 9, WebpKind::lossless, green)), "Web"},
        // Known by its content alone.
        {Verb::open, writeFile(path("Unnamed"), writeAnimatedWebp(17, 9, {green, green})), "Unnamed"},
        {Verb::beautify, writeFile(path("Sent.webp"), writeWebp(17, 9, WebpKind::lossless, green)), "Sent"},
    };
    for (const auto& c : cases) {
        model->clear();
        EXPECT_EQ(handle({c.verb, {c.file}}), LaunchReply{}) << c.name;
        runner.runAll();
        ASSERT_TRUE(model->original().has_value()) << c.name;
        EXPECT_EQ(model->original()->width(), 17) << c.name;
        EXPECT_EQ(model->sourceName(), c.name);
    }
}

// None of these files is of an image type, so only the reply tells why: no toast, no show, no
// source.
TEST_F(LaunchRequestsTest, OpenedFilesWithoutAnyOfAnImageTypeShowNothingButTheReplySaysWhy) {
    const auto outcome = handleFully({Verb::open, {path("missing.png"), "/dev/null", folderPath(), textFile()}});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->reply, LaunchReply{"Pelmora couldn't read an image from that."});
    EXPECT_FALSE(outcome->failureShown);
    runner.runAll();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(toastText(), "");
    EXPECT_FALSE(model->source().has_value());
}

// Over unsaved work, files of an image type that do not decode bring the editor forward with
// the intake's failure toast for the first of them: no question, the stage as it was, and
// the launch that asked hears why.
TEST_F(LaunchRequestsTest, OpenedImagesThatDoNotDecodeShowTheFailureToastWithoutAQuestion) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reply;
        const char* toast;
    };
    // Half a valid PNG: of an image type by content, but not decodable.
    auto truncated = pngOf(30, 20);
    truncated.resize(truncated.size() / 2);
    constexpr const char* couldNotRead = "Pelmora couldn't read an image from that.";
    constexpr const char* tooLarge = "This image is too large for Pelmora (up to 16,384 px on a side).";
    const Case cases[] = {
        // An image by its name.
        {"text-not-an-image.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', '\n'}, couldNotRead,
         "Could not read that image"},
        {"truncated.png", truncated, couldNotRead, "Could not read that image"},
        {"huge.png", testing::pngHeader(20000, 100), tooLarge, tooLarge},
    };
    const auto shot = editedShot(160, 100);
    alerts.answer(2);   // Discard Changes, should anything ask
    for (const auto& c : cases) {
        model->dismissToast();
        const int shownBefore = shown;
        const auto file = writeFile(path(c.name), c.bytes);
        // The image file sits between a text file and a missing one, so it is the first of an
        // image type.
        const auto outcome = handleFully({Verb::open, {textFile(), file, path("missing.png")}});
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(outcome->reply, LaunchReply{c.reply}) << c.name;
        EXPECT_TRUE(outcome->failureShown) << c.name;
        runner.runAll();
        EXPECT_EQ(shown, shownBefore + 1) << c.name;
        EXPECT_EQ(toastText(), c.toast) << c.name;
    }
    EXPECT_TRUE(alerts.shown().empty());
    // The stage keeps the edited shot and its unsaved work, and no question was asked.
    EXPECT_TRUE(model->source()->isSameObject(shot));
    EXPECT_TRUE(model->hasUnsavedWork());
}

// The toast of a file that did not open tells of a failure: over an Undo offer it is not
// dropped with the plain news, but waits and comes up once the offer has had its time.
TEST_F(LaunchRequestsTest, TheFailureToastOfAnOpenedFileWaitsBehindAnUndoOffer) {
    // The Undo offer is on screen first; the failure toast must not replace it.
    const auto offer = EditorToast::undoOffer("New screenshot replaced the one you were editing", [] {});
    model->showToast(offer);
    auto truncated = pngOf(30, 20);
    truncated.resize(truncated.size() / 2);
    const auto outcome = handleFully({Verb::open, {writeFile(path("truncated.png"), truncated)}});
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->failureShown);
    runner.runAll();
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->id, offer.id) << "the offer gave way";
    // Once the offer's lifetime has passed, the waiting failure toast comes up.
    scheduler.advance(ToastLine::actionLifetime);
    EXPECT_EQ(toastText(), "Could not read that image");
}

// The toast names the first file of an image type, which is the one the editor would have
// opened; a later image that decodes opens instead, with no toast about the ones before it.
TEST_F(LaunchRequestsTest, TheFailureToastIsForTheFirstImageAndOnlyWhenNoneDecodes) {
    // huge is the first image-type file and gives the toast. In the second request, the decodable
    // good.png opens with no toast; shown reaches 2 across both.
    const auto huge = writeFile(path("huge.png"), testing::pngHeader(20000, 100));
    const auto broken = writeFile(path("broken.png"), {'n', 'o'});
    const auto outcome = handleFully({Verb::open, {textFile(), huge, broken}});
    ASSERT_TRUE(outcome);
    runner.runAll();
    EXPECT_EQ(toastText(), "This image is too large for Pelmora (up to 16,384 px on a side).");

    model->dismissToast();
    EXPECT_EQ(handle({Verb::open, {broken, huge, pngFile("good.png", 30, 20)}}), LaunchReply{});
    runner.runAll();
    EXPECT_EQ(model->sourceName(), "good");
    EXPECT_NE(toastText(), "Could not read that image");
    EXPECT_EQ(shown, 2);
}

// text.png fails to decode before any question. The one question comes for image.png, which then
// opens at width 30.
TEST_F(LaunchRequestsTest, OverUnsavedWorkTheQuestionComesOnlyOnceAFileHasDecodedAndThatFileOpens) {
    editedShot(160, 100);
    const auto textNamedPNG = writeFile(path("text.png"), {'t', 'e', 'x', 't'});
    const auto image = pngFile("image.png", 30, 20);
    alerts.answer(2);   // Discard Changes
    EXPECT_EQ(handle({Verb::open, {textNamedPNG, image}}), LaunchReply{});
    runner.runAll();
    EXPECT_EQ(alerts.shown().size(), 1u);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(model->sourceName(), "image");
    EXPECT_EQ(model->original()->width(), 30);
}

// Beautify failures are answered without showing the editor or a toast: an empty clipboard,
// /dev/null, an undecodable PNG (failureShown false) and an oversized one. Then a PNG on the
// clipboard opens at width 12, and a named file opens as "named", for two shows in all.
TEST_F(LaunchRequestsTest, BeautifyTakesItsFilesOrElseTheClipboardAndAnswersWithTheErrorText) {
    EXPECT_EQ(handle({Verb::beautify, {}}), LaunchReply{"Pelmora couldn't read an image from that."});
    EXPECT_EQ(handle({Verb::beautify, {"/dev/null"}}), LaunchReply{"Pelmora couldn't read an image from that."});
    // An image that does not decode is only answered for: the editor stays where it was.
    const auto broken = handleFully({Verb::beautify, {writeFile(path("broken.png"), {'n', 'o'})}});
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->reply, LaunchReply{"Pelmora couldn't read an image from that."});
    EXPECT_FALSE(broken->failureShown);
    EXPECT_EQ(handle({Verb::beautify, {writeFile(path("huge.png"), testing::pngHeader(20000, 100))}}),
              LaunchReply{"This image is too large for Pelmora (up to 16,384 px on a side)."});
    runner.runAll();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(toastText(), "");

    clipboard.setContents({{}, {{"image/png", pngOf(12, 10)}}});
    EXPECT_EQ(handle({Verb::beautify, {}}), LaunchReply{});
    runner.runAll();
    EXPECT_EQ(model->original()->width(), 12);

    EXPECT_EQ(handle({Verb::beautify, {pngFile("named.png", 14, 10)}}), LaunchReply{});
    runner.runAll();
    EXPECT_EQ(model->sourceName(), "named");
    EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace pelmora
