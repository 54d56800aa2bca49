#include "app/LaunchRequests.h"

#include <gtest/gtest.h>

#include "editor/model/OutputServicesTestSupport.h"
#include "watch/ImageService.h"

namespace pelmora {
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

    void SetUp() override {
        OutputServicesTest::SetUp();
        service = std::make_unique<ImageService>([this]() -> EditorModel& { return *model; }, [this] { ++shown; },
                                                 runner);
        requests = std::make_unique<LaunchRequests>(
            *service, LaunchRequests::Hooks{[this] { ++raised; }, [this]() -> platform::Pasteboard& { return clipboard; }});
    }

    // Handles `request` and runs the jobs until the reply has come; none when it never did.
    std::optional<LaunchReply> handle(const LaunchRequest& request) {
        std::optional<LaunchReply> reply;
        requests->handle(request, [&reply](const LaunchReply& answer) { reply = answer; });
        while (!reply && runner.runDetached()) {}
        runner.runMain();
        return reply;
    }
};

TEST_F(LaunchRequestsTest, APlainLaunchBringsTheApplicationForward) {
    EXPECT_EQ(handle({Verb::activate, {}}), LaunchReply{});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(shown, 0);
}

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

TEST_F(LaunchRequestsTest, OpenedFilesWithoutAnImageDoNothingButTheReplySaysWhy) {
    EXPECT_FALSE(requests->openFiles({path("missing.png"), "/dev/null"}));
    EXPECT_EQ(handle({Verb::open, {path("missing.png"), "/dev/null", folderPath()}}),
              LaunchReply{"Pelmora couldn't read an image from that."});
    runner.runAll();
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(model->source().has_value());
}

TEST_F(LaunchRequestsTest, BeautifyTakesItsFilesOrElseTheClipboardAndAnswersWithTheErrorText) {
    EXPECT_EQ(handle({Verb::beautify, {}}), LaunchReply{"Pelmora couldn't read an image from that."});
    EXPECT_EQ(handle({Verb::beautify, {"/dev/null"}}), LaunchReply{"Pelmora couldn't read an image from that."});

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
