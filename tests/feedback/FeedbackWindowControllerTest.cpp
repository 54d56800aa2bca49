#include "feedback/FeedbackWindowController.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "kit/ProminentButton.h"
#include "feedback/FeedbackAttachment.h"
#include "feedback/FeedbackDraft.h"
#include "feedback/FeedbackView.h"
#include "feedback/LoopbackServer.h"
#include "platform/codecs/ImageIO.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/Motion.h"

namespace pelmora {
namespace {

using Phase = FeedbackDraft::Phase;

platform::Image picture(int width, int height) {
    QImage q(width, height, QImage::Format_RGB32);
    q.fill(QColor(200, 80, 40));
    return *platform::Image::fromQImage(q);
}

class FeedbackWindowControllerTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Motion::setAnimationsOff(true); }

    std::unique_ptr<FeedbackDraft> makeDraft() {
        return std::make_unique<FeedbackDraft>(FeedbackDraft::Services{
            &runner, &scheduler, defaults.get(), &dialogs, FeedbackClient::forLocalTestServer(server.baseURL()),
            [] { return FeedbackContext{"0.1.0 (1)", "12.0", "Debian"}; }});
    }

    platform::ManualTaskRunner runner;
    platform::ManualClock clock;
    platform::ManualScheduler scheduler{clock};
    std::unique_ptr<platform::Defaults> defaults = platform::Defaults::makeInMemory();
    platform::ScriptedFileDialogs dialogs;
    testing::LoopbackServer server;
    FeedbackWindowController controller{makeDraft()};
};

TEST_F(FeedbackWindowControllerTest, TheWindowIsBuiltOnceAndOnlyHiddenWhenClosed) {
    EXPECT_EQ(controller.window(), nullptr);
    controller.show();
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Send Feedback");
    EXPECT_EQ(window->width(), 460);
    window->move(window->pos() + QPoint(13, 7));
    const QPoint moved = window->pos();

    window->close();
    EXPECT_FALSE(window->isVisible());
    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(window->pos(), moved);
}

TEST_F(FeedbackWindowControllerTest, EachShowOffersTheEditorShotOfThatMoment) {
    std::optional<EditorShotOffer> offer = EditorShotOffer{picture(64, 40), BeautifySettings::standard()};
    controller.setShotProvider([&] { return offer; });
    std::vector<int> rendered;
    controller.setShotRenderer([&](const EditorShotOffer& o) {
        rendered.push_back(o.source.width());
        return std::optional<QByteArray>(QByteArray::number(o.source.width()));
    });

    controller.show();
    EXPECT_TRUE(controller.draft().isRenderingEditorShot());
    offer->source = picture(80, 40);  // the offer was taken at show; later edits wait for the next
    runner.runAll();
    EXPECT_EQ(controller.draft().editorShot(), QByteArray("64"));

    offer.reset();
    controller.show();
    EXPECT_FALSE(controller.draft().editorShot());
    EXPECT_FALSE(controller.draft().isRenderingEditorShot());
    EXPECT_EQ(runner.waitingDetached(), 0u);
    EXPECT_EQ(rendered, std::vector<int>{64});
}

TEST_F(FeedbackWindowControllerTest, ClosingEmptiesTheDraftOnlyAfterASentMessage) {
    controller.show();
    FeedbackDraft& draft = controller.draft();
    draft.setKind(Feedback::Kind::bug);
    draft.setSubject("Crop is off");
    draft.setMessage("The crop moves by one pixel after undo.");
    controller.window()->close();
    EXPECT_EQ(draft.feedback().subject, "Crop is off");

    controller.show();
    draft.send();
    ASSERT_TRUE(testing::processUntil([&] { return draft.phase() == Phase::sent; }));
    EXPECT_TRUE(controller.view()->showsSentScreen());
    QTest::mouseClick(controller.view()->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_EQ(draft.feedback(), Feedback{});
    EXPECT_EQ(draft.phase(), Phase::writing);
}

TEST_F(FeedbackWindowControllerTest, TheEditorShotRendersIntoAnAttachment) {
    const auto bytes = FeedbackWindowController::renderShot({picture(2400, 1500), BeautifySettings::standard()});
    ASSERT_TRUE(bytes);
    EXPECT_LE(std::size_t(bytes->size()), FeedbackAttachment::byteLimit);
    const auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), std::size_t(bytes->size()));
    const auto properties = platform::ImageIO::properties(span);
    EXPECT_EQ(properties.format, platform::ImageFormat::jpeg);
    EXPECT_EQ(std::max(properties.width, properties.height), 1600);
}

}  // namespace
}  // namespace pelmora
