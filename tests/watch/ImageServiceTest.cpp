/*
 * Drives the image service against a real editor model and a manual job runner, checking how a
 * pasteboard selection of files or raw image data is decoded and handed to the editor. A request
 * only queues work. The runner's detached jobs decode, and its main jobs apply the result, so each
 * test calls beautifyImage or openInEditor and then drains the runner before looking at the model.
 * The show-editor callback appends to steps, along with how many alerts had been shown at that
 * moment, so tests can check that the editor came forward before any discard question. Failures
 * come back through the completion callback as the user-facing text.
 */
#include "watch/ImageService.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "editor/model/OutputServicesTestSupport.h"
#include "platform/codecs/ImageFormatMakers.h"
#include "support/ImageHeaders.h"

namespace pelmora {
namespace {

using testing::pngHeader;
using testing::pngOf;
using testing::writeFile;

// Expected text for anything that yields no usable image, including zero width or height and data
// cut short.
constexpr const char* couldNotRead = "Pelmora couldn't read an image from that.";
// Expected text when a header declares a side above the limit, such as 20000 or 16385 wide, even
// if the pixel data is missing.
constexpr const char* tooLarge = "This image is too large for Pelmora (up to 16,384 px on a side).";

class ImageServiceTest : public testing::OutputServicesTest {
protected:
    platform::MemoryPasteboard selection;
    std::vector<std::string> steps;   // what happened, in order
    std::unique_ptr<ImageService> service;

    void SetUp() override {
        OutputServicesTest::SetUp();
        // The model is fetched through a getter on each call, so the service always uses whatever
        // model the fixture holds at that time. The show callback records the alert count, which
        // lets tests place the editor coming forward before or after a question.
        service = std::make_unique<ImageService>([this]() -> EditorModel& { return *model; },
                                                 [this] {
                                                     steps.push_back("show");
                                                     steps.push_back("asked " + std::to_string(alerts.shown().size()));
                                                 },
                                                 runner);
    }

    // Asks for `contents` to be beautified and runs the jobs until the answer has come:
    // none, or the error text ("no answer" when none came).
    std::optional<std::string> beautify(platform::PasteboardContents contents) {
        selection.setContents(std::move(contents));
        // Doubly optional: the outer level tells whether the callback ran at all, and the inner
        // one is the error it passed. This keeps "no error" apart from "no answer yet".
        std::optional<std::optional<std::string>> answer;
        service->beautifyImage(selection, [&answer](std::optional<std::string> error) { answer = std::move(error); });
        // Detached jobs run one at a time until the answer arrives or none are left. The main
        // queue is then run so that main-side work following the answer has happened before
        // returning.
        while (!answer && runner.runDetached()) {}
        runner.runMain();
        // If the callback never ran, this returns "no answer", which fails any comparison against
        // nullopt or either error constant.
        return answer ? *answer : std::optional<std::string>("no answer");
    }

    // A file that claims 2 GB and holds nothing.
    std::filesystem::path sparseFile(const std::string& name) const {
        const auto file = path(name);
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(descriptor, 0);
        // off_t(2) << 30 is 2,147,483,648 bytes. ftruncate extends the file without writing, so
        // its size claims 2 GB while it holds no image data.
        EXPECT_EQ(::ftruncate(descriptor, off_t(2) << 30), 0);
        ::close(descriptor);
        return file;
    }
};

// A file stem becomes the source name, so photo.png opens as "photo" at its decoded width of 50.
TEST_F(ImageServiceTest, ASelectedImageFileOpensInTheEditorBroughtForward) {
    selection.setContents({{pngFile("photo.png", 50, 30)}, {}});
    bool answered = false;
    service->beautifyImage(selection, [&answered](std::optional<std::string> error) {
        EXPECT_EQ(error, std::nullopt);
        answered = true;
    });
    // Nothing happens inside the request itself.
    EXPECT_FALSE(answered);
    // The show callback has not run yet, so steps is still empty before the runner is drained.
    EXPECT_TRUE(steps.empty());
    runner.runAll();
    EXPECT_TRUE(answered);
    // "asked 0" means no alert had been shown when the editor came forward, because this model
    // carries no edits to lose.
    EXPECT_EQ(steps, (std::vector<std::string>{"show", "asked 0"}));
    EXPECT_EQ(model->sourceName(), "photo");
    EXPECT_EQ(model->original()->width(), 50);
}

TEST_F(ImageServiceTest, TheFirstFileThatDecodesIsTakenWhateverComesBeforeIt) {
    struct Case {
        std::vector<std::string> files;
        const char* opened;
    };
    writeFile(path("broken.png"), pngHeader(20, 10));
    writeFile(path("huge.png"), pngHeader(20000, 100));
    writeFile(path("empty.png"), {});
    pngFile("good.png", 30, 20);
    pngFile("later.png", 40, 20);
    // In the second case, huge.png is too large, empty.png has no bytes and missing.png does not
    // exist. That makes later.png the first file that decodes, and good.png after it is never
    // used. A too-large file earlier in the list does not stop the search.
    const Case cases[] = {
        {{"broken.png", "good.png"}, "good"},
        {{"huge.png", "empty.png", "missing.png", "later.png", "good.png"}, "later"},
        {{"good.png", "later.png"}, "good"},
    };
    for (const auto& c : cases) {
        std::vector<std::filesystem::path> files;
        for (const auto& name : c.files) files.push_back(path(name));
        // The streamed name identifies which case failed. The leftover main jobs are run before
        // the source name is checked.
        EXPECT_EQ(beautify({files, {}}), std::nullopt) << c.opened;
        runner.runAll();
        EXPECT_EQ(model->sourceName(), c.opened);
    }
}

TEST_F(ImageServiceTest, WithoutAnImageThatDecodesTheAnswerSaysWhyAndTheEditorStaysAsItWas) {
    struct Case {
        platform::PasteboardContents contents;
        const char* text;
    };
    const auto text = writeFile(path("notes.txt"), {'h', 'e', 'l', 'l', 'o'});
    const auto textNamedPNG = writeFile(path("notes.png"), {'h', 'e', 'l', 'l', 'o'});
    const auto truncated = writeFile(path("truncated.png"), pngHeader(20, 10));
    const auto empty = writeFile(path("empty.png"), {});
    const auto huge = writeFile(path("huge.png"), pngHeader(20000, 100));
    const auto sparse = sparseFile("sparse.png");
    auto brokenData = pngOf(20, 10);
    brokenData.resize(brokenData.size() / 2);
    // Listing truncated before huge still gives tooLarge, so one oversize file among unreadable
    // ones decides the text. A zero width or zero height gives couldNotRead, not tooLarge.
    const Case cases[] = {
        {{}, couldNotRead},
        {{{text}, {}}, couldNotRead},
        {{{"/dev/null"}, {}}, couldNotRead},
        {{{path("missing.png")}, {}}, couldNotRead},
        {{{folderPath()}, {}}, couldNotRead},
        {{{textNamedPNG}, {}}, couldNotRead},
        {{{truncated}, {}}, couldNotRead},
        {{{empty}, {}}, couldNotRead},
        {{{sparse}, {}}, couldNotRead},
        {{{truncated, huge}, {}}, tooLarge},
        {{{huge}, {}}, tooLarge},
        {{{}, {{"image/png", pngHeader(20000, 100)}}}, tooLarge},
        {{{}, {{"image/png", pngHeader(0, 100)}}}, couldNotRead},
        {{{writeFile(path("flat.png"), pngHeader(100, 0))}, {}}, couldNotRead},
        {{{}, {{"image/png", brokenData}}}, couldNotRead},
    };
    // A shot is loaded first so the final checks can prove that no case replaced it.
    loadShot();
    const auto before = model->source();
    const auto toastBefore = toastText();
    for (const auto& c : cases) {
        // Failure messages name the first file, or "data" when only pasteboard data was given.
        const auto first = c.contents.files.empty() ? std::string("data") : c.contents.files.front().string();
        EXPECT_EQ(beautify(c.contents), c.text) << first;
    }
    // Even after every leftover job has run, no case showed the editor, changed the toast or
    // swapped the source object.
    runner.runAll();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(toastText(), toastBefore);
    EXPECT_TRUE(model->source()->isSameObject(*before));
}

TEST_F(ImageServiceTest, WithUnsavedEditsTheEditorComesForwardBeforeTheQuestionAndCancelKeepsTheShot) {
    const auto shot = editedShot(160, 100);
    alerts.answer(3);   // Cancel
    // The request reports no error even though the user cancels. Cancelling only leaves the edited
    // shot in place.
    ASSERT_EQ(beautify({{pngFile("photo.png")}, {}}), std::nullopt);
    runner.runAll();
    // "asked 0" proves the editor came forward before the discard question was shown, not after
    // it.
    EXPECT_EQ(steps, (std::vector<std::string>{"show", "asked 0"}));
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_NE(alerts.shown()[0].informativeText.find("Opening another screenshot will lose them."), std::string::npos);
    EXPECT_TRUE(model->source()->isSameObject(shot));
}

TEST_F(ImageServiceTest, ImagesHandedOverWhileTheQuestionIsUpAskNothingMoreAndTheNewestIsOpened) {
    struct Case {
        std::size_t answer;
        std::optional<std::string> opened;
    };
    // With answer 2, the newest file handed over during the question, third, is opened. With
    // answer 3, the edited shot stays, and second and third are dropped along with first.
    const Case cases[] = {{2, "third"}, {3, std::nullopt}};   // Discard Changes, Cancel
    const auto first = pngFile("first.png", 30, 20);
    const auto second = pngFile("second.png", 32, 20);
    const auto third = pngFile("third.png", 34, 20);
    for (const auto& c : cases) {
        const auto shot = editedShot(160, 100);
        const auto asked = alerts.shown().size();
        alerts.answer(c.answer);
        // The modal question's loop keeps serving later launches.
        alerts.whileShowing([&] {
            service->openInEditor(ScreenshotImage::Pasted::file(second));
            service->openInEditor(ScreenshotImage::Pasted::file(third));
            runner.runAll();
        });
        // first raises the question, and second and third arrive while it is up through
        // whileShowing. All three share that one question.
        service->openInEditor(ScreenshotImage::Pasted::file(first));
        runner.runAll();
        // Only one question is asked per round, however many files arrived while it was up.
        EXPECT_EQ(alerts.shown().size(), asked + 1) << c.answer;
        if (c.opened) {
            EXPECT_EQ(model->sourceName(), c.opened);
        } else {
            EXPECT_TRUE(model->source()->isSameObject(shot));
        }
    }
    // Once answered, a new arrival asks again.
    editedShot(160, 100);
    const auto asked = alerts.shown().size();
    alerts.answer(2);
    service->openInEditor(ScreenshotImage::Pasted::file(first));
    runner.runAll();
    // A fresh arrival after the earlier questions were answered gets a question of its own.
    EXPECT_EQ(alerts.shown().size(), asked + 1);
    EXPECT_EQ(model->sourceName(), "first");
}

// Neither over the export sheet nor over another question: the editor comes forward with
// this file's question only once they have closed.
TEST_F(ImageServiceTest, AFileHandedOverUnderTheSheetOrAQuestionAsksOnlyOnceTheyHaveClosed) {
    const auto photo = pngFile("photo.png", 30, 20);
    for (const bool underSheet : {true, false}) {
        const auto shot = editedShot(160, 100);
        steps.clear();
        const auto asked = alerts.shown().size();
        // Hands the file over and drains every job, then checks that nothing came forward and the
        // edited shot is still the source. The file must wait for whatever is up.
        const auto handOver = [&] {
            service->openInEditor(ScreenshotImage::Pasted::file(photo));
            runner.runAll();
            EXPECT_TRUE(steps.empty()) << underSheet;
            // In the question round, the extra count is the close question that handOver runs
            // inside, not one for the file.
            EXPECT_EQ(alerts.shown().size(), asked + (underSheet ? 0 : 1)) << underSheet;
            EXPECT_TRUE(model->source()->isSameObject(shot)) << underSheet;
        };
        if (underSheet) {
            // The export sheet is opened first, so the file arrives under it and waits until end()
            // closes the sheet.
            model->exportImage();
            handOver();
            exportSheet.end({ExportPreset(), ExportFormat::png, std::nullopt});
        } else {
            alerts.answer(3);   // Cancel: the stage stays, with its edits
            alerts.whileShowing(handOver);
            // confirmDiscard raises the close question. handOver runs while that question is up,
            // and Cancel answers it.
            model->confirmDiscard(EditorModel::closeReason);
        }
        alerts.answer(2);   // Discard Changes, to the file's own question
        runner.runAll();
        // The show step records the alerts already shown before the file's own question: asked
        // under the sheet, or asked plus the close question. The total then adds the file's
        // question.
        EXPECT_EQ(steps, (std::vector<std::string>{"show", "asked " + std::to_string(asked + (underSheet ? 0 : 1))}))
            << underSheet;
        EXPECT_EQ(alerts.shown().size(), asked + (underSheet ? 1 : 2)) << underSheet;
        EXPECT_EQ(model->sourceName(), "photo") << underSheet;
    }
}

TEST_F(ImageServiceTest, GifBmpAndWebpFilesAndClipboardDataOpenInTheEditor) {
    using namespace platform::testing;
    const auto grey = [](int, int) { return platform::Pixel8{90, 90, 90, 255}; };
    // The frame's index function returns 1 everywhere, which is the grey palette entry.
    const GifFrame frame{0, 0, 21, 11, false, {}, -1, [](int, int) { return std::uint8_t(1); }};
    const FormatBytes gif = writeGif({21, 11, {{0, 0, 0}, {90, 90, 90}}, {frame}});
    const FormatBytes bmp = writeBmp({40, 21, 11, 24, 0, {}, {}, bmpRows(21, 11, 24, false, grey)});
    const FormatBytes webp = writeAnimatedWebp(21, 11, {grey, grey});
    struct Case {
        const char* name;
        platform::PasteboardContents contents;
        // Files open named by their stem. Pasteboard data opens with no name.
        std::optional<std::string> sourceName;
    };
    const Case cases[] = {
        {"gif file", {{writeFile(path("moving.gif"), gif)}, {}}, "moving"},
        {"bmp file", {{writeFile(path("old.bmp"), bmp)}, {}}, "old"},
        {"webp file", {{writeFile(path("web.webp"), webp)}, {}}, "web"},
        {"gif data", {{}, {{platform::Pasteboard::gifType, gif}}}, std::nullopt},
        {"bmp data", {{}, {{platform::Pasteboard::bmpType, bmp}}}, std::nullopt},
        {"webp data", {{}, {{platform::Pasteboard::webpType, webp}}}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The model is cleared each time, so has_value proves that this case loaded an image.
        model->clear();
        ASSERT_EQ(beautify(c.contents), std::nullopt) << c.name;
        runner.runAll();
        ASSERT_TRUE(model->original().has_value()) << c.name;
        EXPECT_EQ(model->original()->width(), 21) << c.name;
        // (20, 10) is the bottom-right pixel of the 21 by 11 image, so the whole grid decoded
        // grey.
        EXPECT_EQ(model->original()->pixel(20, 10).g, 90) << c.name;
        EXPECT_EQ(model->sourceName(), c.sourceName) << c.name;
    }
    // 32767 on a side and 16385 wide both exceed the side limit. The BMP has no pixel rows, so
    // tooLarge is reached without any pixel data.
    EXPECT_EQ(beautify({{writeFile(path("huge.gif"), gifScreen(32767, 32767))}, {}}), tooLarge);
    EXPECT_EQ(beautify({{}, {{platform::Pasteboard::bmpType, writeBmp({40, 16385, 1, 24, 0, {}, {}, {}})}}}), tooLarge);
}

TEST_F(ImageServiceTest, ClipboardImageDataOpensWithoutAName) {
    ASSERT_EQ(beautify({{}, {{"image/png", pngOf(20, 10)}}}), std::nullopt);
    runner.runAll();
    ASSERT_TRUE(model->original().has_value());
    EXPECT_EQ(model->original()->width(), 20);
    // Raw pasteboard PNG data opens at its decoded width, and the source has no name.
    EXPECT_EQ(model->sourceName(), std::nullopt);
}

}  // namespace
}  // namespace pelmora
