/*
 * Tests for FeedbackWindowController, run against a manual task runner, a manual clock and
 * scheduler, in-memory defaults, scripted file dialogs and a loopback server, so each step happens
 * only when a test drives it. The fixture gives the controller a draft wired to those services.
 * Tests call show(), then pump Qt events or runner.runAll() before checking the window's geometry,
 * the draft's state or rendered bytes. The window is built on the first show and reused
 * afterwards, and closing it only hides it.
 */
#include "feedback/FeedbackWindowController.h"

#include <algorithm>
#include <optional>

#include <QCoreApplication>
#include <QScreen>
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
#include "platform/ui/ScrollColumn.h"
#include "platform/ui/WindowPlacement.h"
#include "support/ViewPictures.h"
#include "support/InView.h"

namespace pelmora {
namespace {

using Phase = FeedbackDraft::Phase;
using testing::inViewIn;

// Builds a solid-colour picture of the given size; the result of fromQImage is dereferenced
// without a check, so the conversion is assumed to succeed.
platform::Image picture(int width, int height) {
    QImage q(width, height, QImage::Format_RGB32);
    q.fill(QColor(200, 80, 40));
    return *platform::Image::fromQImage(q);
}

class FeedbackWindowControllerTest : public ::testing::Test {
protected:
    // Runs before each test body so that size and visibility are checked without waiting on
    // motion.
    void SetUp() override { platform::Motion::setAnimationsOff(true); }

    // Each call makes a fresh draft over the fixture's shared services; the context lambda
    // supplies fixed version and system strings for the message.
    std::unique_ptr<FeedbackDraft> makeDraft() {
        return std::make_unique<FeedbackDraft>(FeedbackDraft::Services{
            &runner, &scheduler, defaults.get(), &dialogs, FeedbackClient::forLocalTestServer(server.baseURL()),
            [] { return FeedbackContext{"0.1.0 (1)", "12.0", "Debian"}; }});
    }

    platform::ManualTaskRunner runner;
    platform::ManualClock clock;
    // Driven only by the clock above, which must be declared first because members are constructed
    // in declaration order.
    platform::ManualScheduler scheduler{clock};
    std::unique_ptr<platform::Defaults> defaults = platform::Defaults::makeInMemory();
    platform::ScriptedFileDialogs dialogs;
    testing::LoopbackServer server;
    // Declared last because its initializer calls makeDraft(), which reads runner, scheduler,
    // defaults, dialogs and server; moved above them, it would use unconstructed members.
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
    // An odd offset makes a kept position distinguishable from a fresh placement.
    window->move(window->pos() + QPoint(13, 7));
    const QPoint moved = window->pos();

    window->close();
    EXPECT_FALSE(window->isVisible());
    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(window->pos(), moved);

    // Minimised, it comes back out of the taskbar.
    window->showMinimized();
    // show() must also restore a minimised window, not just raise a hidden one.
    controller.show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMinimized());
}

// As tall as the form where the screen has room; on a shorter screen (a small one at scale 2)
// held to the free area with its title bar, the form scrolling above Cancel and Send.
TEST_F(FeedbackWindowControllerTest, TheWindowFitsTheScreenWithCancelAndSendInView) {
    struct Case {
        const char* what;
        int height;   // of the free area; 0: the test screen's
    };
    const Case cases[] = {{"the test screen", 0}, {"960 x 600, scale 2 on 1920 x 1200", 600},
                          {"683 x 384, scale 2 on 1366 x 768", 384}};
    for (const Case& c : cases) {
        FeedbackWindowController fitted{makeDraft()};
        std::optional<QRect> area;
        // A free area 24 px down and 960 wide, with the case's height standing in for a small
        // scaled screen.
        if (c.height > 0) area = QRect(0, 24, 960, c.height);
        // The override answers from the case's area, or falls back to platform::availableArea when
        // the case uses the real screen.
        fitted.setAvailableArea([&](const QWidget& window) { return area ? *area : platform::availableArea(window); });
        fitted.show();
        // Several passes let the layout and resize posted after show() settle before sizes are
        // read.
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
        QWidget& window = *fitted.window();
        FeedbackView& view = *fitted.view();
        const QRect available = area ? *area : window.screen()->availableGeometry();
        const QMargins frame = platform::frameAllowance(&window);
        // The height the view wants at the fixed width of 460.
        const int wish = view.hasHeightForWidth() ? view.heightForWidth(460) : view.sizeHint().height();
        // The height left after the frame; with a 384 area and a frame of, say, 30 above and 8
        // below, room is 346, so the window is min(wish, 346) tall and the form scrolls only when
        // wish is larger.
        const int room = available.height() - frame.top() - frame.bottom();
        EXPECT_EQ(window.size(), QSize(460, std::min(wish, room))) << c.what;
        // The window grown by its frame, title bar included, must lie inside the free area.
        EXPECT_TRUE(available.contains(QRect(window.pos(), window.size().grownBy(frame)))) << c.what;
        EXPECT_EQ(view.formBody()->scrolls(), wish > room) << c.what;
        EXPECT_TRUE(inViewIn(view.cancelButton(), window)) << c.what;
        EXPECT_TRUE(inViewIn(view.sendButton(), window)) << c.what;
        // Pictures are written only for the two small-screen cases.
        if (c.height == 600) testing_support::writeViewPictures(window, "feedback-window-960x600");
        if (c.height == 384) testing_support::writeViewPictures(window, "feedback-window-683x384");
    }
}

TEST_F(FeedbackWindowControllerTest, TheWindowFollowsTheFormsHeightWhereTheScreenHasRoom) {
    // An area far taller than the form, so the height limit never applies.
    controller.setAvailableArea([](const QWidget&) { return QRect(0, 0, 1600, 1400); });
    controller.show();
    QWidget& window = *controller.window();
    FeedbackView& view = *controller.view();
    const int before = window.height();
    EXPECT_EQ(before, view.sizeHint().height());
    // An error adds a notice to the form; the window must grow by exactly the notice's height,
    // with nothing scrolling.
    controller.draft().setErrorMessage(QStringLiteral("The server couldn't take this message."));
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(window.height(), before + view.errorNotice()->height());
    EXPECT_FALSE(view.formBody()->scrolls());
}

TEST_F(FeedbackWindowControllerTest, EachShowOffersTheEditorShotOfThatMoment) {
    // Held by reference in the provider, so the test can change or clear what each show() sees.
    std::optional<EditorShotOffer> offer = EditorShotOffer{picture(64, 40), BeautifySettings::standard()};
    controller.setShotProvider([&] { return offer; });
    std::vector<int> rendered;
    // The renderer records each source width and returns that width as bytes, so the stored shot
    // names which picture was rendered.
    controller.setShotRenderer([&](const EditorShotOffer& o) {
        rendered.push_back(o.source.width());
        return std::optional<QByteArray>(QByteArray::number(o.source.width()));
    });

    controller.show();
    EXPECT_TRUE(controller.draft().isRenderingEditorShot());
    offer->source = picture(80, 40);  // the offer was taken at show; later edits wait for the next
    // Only now does the render task run; "64" shows the offer was taken at show(), before the edit
    // to 80.
    runner.runAll();
    EXPECT_EQ(controller.draft().editorShot(), QByteArray("64"));

    // With no offer, show() clears the previous shot, starts no render and leaves no detached task
    // waiting, so the renderer has run just once.
    offer.reset();
    controller.show();
    EXPECT_FALSE(controller.draft().editorShot());
    EXPECT_FALSE(controller.draft().isRenderingEditorShot());
    EXPECT_EQ(runner.waitingDetached(), 0u);
    EXPECT_EQ(rendered, std::vector<int>{64});
}

// Closing while still writing keeps the draft; only after a sent message does Done hide the window
// and reset the draft to an empty writing phase.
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
    // Pumps events until the loopback server's reply moves the draft to sent.
    ASSERT_TRUE(testing::processUntil([&] { return draft.phase() == Phase::sent; }));
    EXPECT_TRUE(controller.view()->showsSentScreen());
    QTest::mouseClick(controller.view()->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_EQ(draft.feedback(), Feedback{});
    EXPECT_EQ(draft.phase(), Phase::writing);
}

TEST_F(FeedbackWindowControllerTest, TheEditorShotRendersIntoAnAttachment) {
    // A 2400 x 1500 picture must come out as JPEG within the attachment byte limit, with its long
    // side scaled to 1600.
    const auto bytes = FeedbackWindowController::renderShot({picture(2400, 1500), BeautifySettings::standard()});
    ASSERT_TRUE(bytes);
    EXPECT_LE(std::size_t(bytes->size()), FeedbackAttachment::byteLimit);
    // Views the bytes as unsigned octets, without copying, for ImageIO::properties.
    const auto span = std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), std::size_t(bytes->size()));
    const auto properties = platform::ImageIO::properties(span);
    EXPECT_EQ(properties.format, platform::ImageFormat::jpeg);
    EXPECT_EQ(std::max(properties.width, properties.height), 1600);
}

}  // namespace
}  // namespace pelmora
