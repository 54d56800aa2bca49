/*
 * Tests how ImageService::beautifyImage handles an image taken from a pasteboard, either as a file
 * path or as raw image data. For input it cannot use, the call returns a text at once. Otherwise
 * it returns nullopt and queues the opening on the runner. When that work runs, the editor is
 * shown before any unsaved-edits question, and the model gets the image or a toast. The fixture
 * records each call of the show callback, together with how many alerts had been shown by then, so
 * each test can check the order of steps.
 */
#include "intake/watch/ImageService.h"

#include <gtest/gtest.h>

#include "editor/model/OutputServicesTestSupport.h"
#include "support/ImageHeaders.h"

namespace pelmora {
namespace {

using testing::pngHeader;
using testing::pngOf;
using testing::writeFile;

class ImageServiceTest : public testing::OutputServicesTest {
protected:
    platform::MemoryPasteboard selection;
    std::vector<std::string> steps;   // what happened, in order
    std::unique_ptr<ImageService> service;

    void SetUp() override {
        OutputServicesTest::SetUp();
        // The model getter dereferences the fixture's model on every call. The show callback
        // pushes "show" and then the alert count at that moment, so "asked 0" proves the editor
        // came forward before any alert appeared.
        service = std::make_unique<ImageService>([this]() -> EditorModel& { return *model; },
                                                 [this] {
                                                     steps.push_back("show");
                                                     steps.push_back("asked " + std::to_string(alerts.shown().size()));
                                                 },
                                                 runner);
    }
};

TEST_F(ImageServiceTest, ASelectedImageFileOpensInTheEditorBroughtForward) {
    selection.setContents({{pngFile("photo.png", 50, 30)}, {}});
    // nullopt means the request was accepted; all the work waits on the runner.
    EXPECT_EQ(service->beautifyImage(selection), std::nullopt);
    // Nothing happens inside the request itself.
    EXPECT_TRUE(steps.empty());
    // Running the queued work is what shows the editor and loads the file.
    runner.runAll();
    EXPECT_EQ(steps, (std::vector<std::string>{"show", "asked 0"}));
    // The source name is the file name without its extension: "photo.png" gives "photo".
    EXPECT_EQ(model->sourceName(), "photo");
    EXPECT_EQ(model->original()->width(), 50);
}

TEST_F(ImageServiceTest, WhatHoldsNoImageOrTooLargeAnImageAnswersWithItsText) {
    struct Case {
        platform::PasteboardContents contents;
        const char* text;
    };
    const auto text = writeFile(path("notes.txt"), {'h', 'e', 'l', 'l', 'o'});
    // A missing selection, a text file, /dev/null, a missing file and a folder all get the same
    // read failure. Raw PNG data whose header claims 20000 px across is refused at once as too
    // large.
    const Case cases[] = {
        {{}, "Pelmora couldn't read an image from that."},
        {{{text}, {}}, "Pelmora couldn't read an image from that."},
        {{{"/dev/null"}, {}}, "Pelmora couldn't read an image from that."},
        {{{path("missing.png")}, {}}, "Pelmora couldn't read an image from that."},
        {{{folderPath()}, {}}, "Pelmora couldn't read an image from that."},
        {{{}, {{"image/png", pngHeader(20000, 100)}}}, "This image is too large for Pelmora (up to 16,384 px on a side)."},
    };
    // A loaded shot gives the model a source, so the check after the loop can prove that no
    // failing request replaced it.
    loadShot();
    const auto before = model->source();
    for (const auto& c : cases) {
        selection.setContents(c.contents);
        EXPECT_EQ(service->beautifyImage(selection), c.text);
    }
    // Running the runner after the failures confirms nothing was queued: steps stays empty.
    runner.runAll();
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(model->source()->isSameObject(*before));
}

TEST_F(ImageServiceTest, AnImageFileThatDoesNotDecodeFailsInsideTheEditorWithItsToast) {
    struct Case {
        std::filesystem::path file;
        const char* toast;
    };
    // A file is decoded only in the deferred work, so even an oversized file returns nullopt and
    // reports through a toast. A file holding only pngHeader's bytes for 20x10 cannot be decoded.
    const Case cases[] = {
        {writeFile(path("huge.png"), pngHeader(20000, 100)),
         "This image is too large for Pelmora (up to 16,384 px on a side)."},
        {writeFile(path("broken.png"), pngHeader(20, 10)), "Could not read that image"},
    };
    for (const auto& c : cases) {
        selection.setContents({{c.file}, {}});
        ASSERT_EQ(service->beautifyImage(selection), std::nullopt) << c.file;
        runner.runAll();
        ASSERT_TRUE(model->toast().has_value()) << c.file;
        EXPECT_EQ(model->toast()->text, c.toast);
    }
    // Neither failure left a source in the model.
    EXPECT_FALSE(model->source().has_value());
}

TEST_F(ImageServiceTest, WithUnsavedEditsTheEditorComesForwardBeforeTheQuestionAndCancelKeepsTheShot) {
    const auto shot = editedShot(160, 100);
    alerts.answer(3);   // Cancel
    selection.setContents({{pngFile("photo.png")}, {}});
    ASSERT_EQ(service->beautifyImage(selection), std::nullopt);
    runner.runAll();
    // The editor came forward with zero alerts shown; the unsaved-edits alert followed it.
    EXPECT_EQ(steps, (std::vector<std::string>{"show", "asked 0"}));
    ASSERT_EQ(alerts.shown().size(), 1u);
    EXPECT_NE(alerts.shown()[0].informativeText.find("Opening another screenshot will lose them."), std::string::npos);
    // Cancel leaves the edited shot as the model's source.
    EXPECT_TRUE(model->source()->isSameObject(shot));
}

TEST_F(ImageServiceTest, ClipboardImageDataOpensWithoutAName) {
    selection.setContents({{}, {{"image/png", pngOf(20, 10)}}});
    ASSERT_EQ(service->beautifyImage(selection), std::nullopt);
    runner.runAll();
    ASSERT_TRUE(model->original().has_value());
    EXPECT_EQ(model->original()->width(), 20);
    // Raw pasteboard data has no file, so no source name is set.
    EXPECT_EQ(model->sourceName(), std::nullopt);
}

}  // namespace
}  // namespace pelmora
