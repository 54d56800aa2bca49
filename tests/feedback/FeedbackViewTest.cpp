/*
 * Drives the feedback form, its screenshot well and its window as real Qt widgets, checking
 * captions, hints, the Send button, the error notice, motion and keyboard focus against a
 * FeedbackDraft. The fixture wires the draft to a manual task runner, a manual clock and
 * scheduler, in-memory defaults and scripted file dialogs. Background work therefore runs only at
 * runner.runAll(), and dialogs answer as scripted. Sends go to a LoopbackServer, and tests wait
 * for the phase with processUntil. Animations start off. Tests about motion turn them on, compare
 * each QVariantAnimation's duration with its named spring, step it with setCurrentTime, and turn
 * them off again.
 */
#include "feedback/FeedbackView.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include "kit/Notice.h"
#include "kit/ProminentButton.h"
#include "feedback/FeedbackAttachment.h"
#include "feedback/FeedbackDraft.h"
#include "feedback/FeedbackKindPicker.h"
#include "feedback/FeedbackSender.h"
#include "feedback/LoopbackServer.h"
#include "feedback/FeedbackScreenshotWell.h"
#include "feedback/FeedbackTextField.h"
#include "feedback/FeedbackViewParts.h"
#include "feedback/FeedbackWindowController.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/FadeVisibility.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ScrollColumn.h"
#include "support/StillAnimationClock.h"
#include "support/ViewPictures.h"

namespace pelmora {
namespace {

using Hint = Feedback::Hint;
using Phase = FeedbackDraft::Phase;
using testing_support::Appearance;
using testing_support::drawView;
using testing_support::writeViewPictures;

// Caption indexes for view.label(), numbered 0 to 4 in declaration order.
enum Section { kindSection, subjectSection, messageSection, emailSection, screenshotSection };

// Builds a striped picture and encodes it through FeedbackAttachment::fromImage, so the well
// receives attachment bytes. At the default 900 rows the white row every 60 pixels gives 15
// stripes (rows 0 to 840).
QByteArray shotBytes(QColor color, int width = 1440, int height = 900) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(color);
    for (int y = 0; y < height; y += 60) {
        for (int x = 0; x < width; ++x) picture.setPixelColor(x, y, Qt::white);
    }
    return *FeedbackAttachment::fromImage(*platform::Image::fromQImage(picture));
}

// Pixels of the trailing `share` of `widget`, drawn at scale 1 in light, that are not the
// window colour under it: the ink of its mark.
int markInk(QWidget& widget, double share = 0.45) {
    // The top-right pixel is taken as the ground, so the widget must leave that corner unpainted.
    // A pixel counts as ink when any channel differs from the ground by more than 24.
    const QImage picture = drawView(widget, 1, Appearance::light);
    const QColor ground = picture.pixelColor(picture.width() - 1, 0);
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y) {
        // With the default share of 0.45, a 200-pixel-wide picture is scanned from column 110 to
        // 199.
        for (int x = int(picture.width() * (1 - share)); x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::max({std::abs(c.red() - ground.red()), std::abs(c.green() - ground.green()),
                          std::abs(c.blue() - ground.blue())}) > 24) {
                ++ink;
            }
        }
    }
    return ink;
}

class FeedbackViewTest : public ::testing::Test {
protected:
    // With animations off, each widget reaches its final state at once.
    void SetUp() override { platform::Motion::setAnimationsOff(true); }

    // Bundles the fixture's fakes into the draft's services. Tests pass an empty URL for a build
    // with no server. The context function always returns the same version facts.
    FeedbackDraft::Services services(QUrl base = QUrl("https://feedback.example/korvane")) {
        return {&runner, &scheduler, defaults.get(), &dialogs, FeedbackClient(base),
                [] { return FeedbackContext{"0.1.0 (1)", "12.0", "Debian GNU/Linux 12 (bookworm)"}; }};
    }

    // Keeps every other service but aims the client at the loopback server, so a send makes a real
    // request that the test must wait for.
    FeedbackDraft::Services localServices(const testing::LoopbackServer& server) {
        FeedbackDraft::Services result = services();
        result.client = FeedbackClient::forLocalTestServer(server.baseURL());
        return result;
    }

    // Fills the three required fields with values that draw no hint and leaves the address blank,
    // so the draft is ready to send.
    static void makeReady(FeedbackDraft& d) {
        d.setKind(Feedback::Kind::bug);
        d.setSubject("Crop is off");
        d.setMessage("The crop moves by one pixel after undo.");
    }

    // Focuses the widget first, so the keys arrive as a user's would.
    void type(QWidget* widget, const QString& text) {
        widget->setFocus();
        QTest::keyClicks(widget, text);
    }

    // Animations that a test turns on move only as it sets them, not while it waits for an
    // upload or while the machine is slow.
    testing_support::StillAnimationClock animationClock;
    platform::ManualTaskRunner runner;
    platform::ManualClock clock;
    platform::ManualScheduler scheduler{clock};
    std::unique_ptr<platform::Defaults> defaults = platform::Defaults::makeInMemory();
    platform::ScriptedFileDialogs dialogs;
    // Declared last because its services point at the members above. Members are built in
    // declaration order and destroyed in reverse, so they outlive the draft.
    FeedbackDraft draft{services()};
};

// With nothing typed, no caption has a hint or a check, and the tooltip names all three missing
// parts.
TEST_F(FeedbackViewTest, AFreshFormShowsCaptionsWithoutMarksAndCannotSend) {
    FeedbackView view(draft);
    view.show();
    EXPECT_FALSE(view.label(kindSection)->hint());
    EXPECT_FALSE(view.label(kindSection)->isDone());
    EXPECT_FALSE(view.label(subjectSection)->hint());
    EXPECT_EQ(view.messagePlaceholder(), "Pick a kind above, then tell us about it.");
    EXPECT_FALSE(view.sendButton()->isEnabled());
    EXPECT_EQ(view.sendButton()->toolTip(), "Choose a kind, and write a subject and a message");
    EXPECT_TRUE(view.noticeText().isEmpty());
    EXPECT_FALSE(view.showsSentScreen());
}

TEST_F(FeedbackViewTest, ChoosingAKindMarksItsRowAndChangesThePlaceholder) {
    FeedbackView view(draft);
    view.show();
    auto* idea = view.kindPicker()->segment(Feedback::Kind::idea);
    QTest::mouseClick(idea, Qt::LeftButton, {}, idea->rect().center());
    EXPECT_EQ(draft.feedback().kind, Feedback::Kind::idea);
    EXPECT_TRUE(idea->isSelected());
    EXPECT_TRUE(view.label(kindSection)->isDone());
    EXPECT_EQ(view.messagePlaceholder(), "What would you like Pelmora to do?");
    // Clicking the chosen segment again keeps the kind rather than clearing it.
    QTest::mouseClick(idea, Qt::LeftButton, {}, idea->rect().center());
    EXPECT_EQ(draft.feedback().kind, Feedback::Kind::idea);
}

TEST_F(FeedbackViewTest, HintsFollowEveryKeystroke) {
    FeedbackView view(draft);
    view.show();
    // Three subject letters draw the hint, and the fourth clears it and marks the caption done.
    type(view.subjectField()->editor(), "Cro");
    EXPECT_EQ(draft.feedback().subject, "Cro");
    EXPECT_EQ(view.label(subjectSection)->hint(), (Hint{"A few more letters", false}));
    type(view.subjectField()->editor(), "p");
    EXPECT_FALSE(view.label(subjectSection)->hint());
    EXPECT_TRUE(view.label(subjectSection)->isDone());

    // A 26-unit message with 2 words passes the length rule but not the word rule.
    type(view.messageEditor(), "aaaaaaaaaaaa bbbbbbbbbbbbb");
    EXPECT_EQ(view.label(messageSection)->hint(), (Hint{"A few more words", false}));
    EXPECT_FALSE(view.label(messageSection)->isDone());

    type(view.emailField()->editor(), "m");
    EXPECT_EQ(view.label(emailSection)->hint(), (Hint{"That doesn't look like an email address", true}));
}

TEST_F(FeedbackViewTest, SendIsEnabledByTheRuleAndExplainsWhatIsMissing) {
    FeedbackView view(draft);
    view.show();
    draft.setKind(Feedback::Kind::bug);
    draft.setSubject("Crop is off");
    draft.setMessage("The crop moves by one pixel after undo.");
    EXPECT_TRUE(view.sendButton()->isEnabled());
    EXPECT_EQ(view.sendButton()->toolTip(), "Send (Ctrl+\u21A9)");

    draft.setReplyEmail("me@");
    EXPECT_FALSE(view.sendButton()->isEnabled());
    EXPECT_EQ(view.sendButton()->toolTip(), "Fix the email address, or leave it empty");
    draft.setReplyEmail("");

    // While the attachment is being prepared, Send stays disabled but keeps its usual tooltip.
    // runAll finishes the load, whose empty result puts the attach call's text in the notice and
    // enables Send again.
    draft.attach("nope", [] { return std::optional<QByteArray>(); });
    EXPECT_FALSE(view.sendButton()->isEnabled());
    EXPECT_EQ(view.sendButton()->toolTip(), "Send (Ctrl+\u21A9)");
    runner.runAll();
    EXPECT_TRUE(view.sendButton()->isEnabled());
    EXPECT_EQ(view.noticeText(), "nope");
}

TEST_F(FeedbackViewTest, ABuildWithoutAServerExplainsItOnSend) {
    FeedbackDraft unset(services(QUrl()));
    FeedbackView view(unset);
    view.show();
    unset.setKind(Feedback::Kind::bug);
    unset.setSubject("Crop is off");
    unset.setMessage("The crop moves by one pixel after undo.");
    // With no server, the tooltip already names the problem before any click. The click only shows
    // it as the notice and stays in the writing phase.
    EXPECT_EQ(view.sendButton()->toolTip(), FeedbackDraft::notSetUpText);
    QTest::mouseClick(view.sendButton(), Qt::LeftButton);
    EXPECT_EQ(view.noticeText(), FeedbackDraft::notSetUpText);
    EXPECT_EQ(unset.phase(), Phase::writing);
}

TEST_F(FeedbackViewTest, SendingDimsTheFormAndSuccessShowsTheSentScreen) {
    testing::LoopbackServer server;
    FeedbackDraft sending(localServices(server));
    FeedbackView view(sending);
    int closes = 0;
    view.setCloseWindow([&] { ++closes; });
    view.show();
    makeReady(sending);
    sending.setReplyEmail("  me@example.com ");
    QTest::mouseClick(view.sendButton(), Qt::LeftButton);
    // The phase changes on the click itself, before the request completes, which relabels and
    // disables both buttons.
    EXPECT_EQ(sending.phase(), Phase::sending);
    EXPECT_EQ(view.sendButton()->text(), "Sending\u2026");
    EXPECT_FALSE(view.sendButton()->isEnabled());
    EXPECT_FALSE(view.cancelButton()->isEnabled());
    ASSERT_TRUE(testing::processUntil([&] { return sending.phase() == Phase::sent; }));
    EXPECT_TRUE(view.showsSentScreen());
    // The sent line names the trimmed address. It follows later address changes and drops its
    // second sentence once the address is blank.
    EXPECT_EQ(view.sentLine(), "Every message is read. A reply, if one is needed, goes to me@example.com.");
    writeViewPictures(view, "feedback-sent");
    QTest::mouseClick(view.doneButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    sending.setReplyEmail("   ");
    EXPECT_EQ(view.sentLine(), "Every message is read.");
}

TEST_F(FeedbackViewTest, AFailedSendComesBackWithTheNotice) {
    testing::LoopbackServer server;
    // A 500 answer maps to the refused error. Its text is shown, and the draft returns to writing
    // with Send enabled for another try.
    server.answer = testing::LoopbackServer::Answer{500, "no", {}};
    FeedbackDraft sending(localServices(server));
    FeedbackView view(sending);
    view.show();
    makeReady(sending);
    sending.send();
    ASSERT_TRUE(testing::processUntil([&] { return sending.phase() == Phase::writing; }));
    EXPECT_FALSE(view.showsSentScreen());
    EXPECT_EQ(view.noticeText(), (FeedbackSender::SendError{FeedbackSender::SendError::Kind::refused, {}}.text()));
    EXPECT_TRUE(view.sendButton()->isEnabled());
}

TEST_F(FeedbackViewTest, TheSentScreenAndTheNoticeComeWithTheirSprings) {
    // The notice: in on the error's 0.22-second spring, coming down from above.
    FeedbackDraft unset(services(QUrl()));
    FeedbackView view(unset);
    view.show();
    platform::Motion::setAnimationsOff(false);
    makeReady(unset);
    unset.send();
    QWidget* notice = view.errorNotice();
    QVariantAnimation* coming = platform::visibilityFade(notice);
    ASSERT_TRUE(coming);
    EXPECT_EQ(coming->duration(), platform::Timing::springy(platform::Spring{0.22, 0.85}).milliseconds());
    // At the start of its fade the notice is less than 5% visible.
    EXPECT_LT(platform::visibilityProgress(notice), 0.05);
    coming->setCurrentTime(coming->duration());
    EXPECT_EQ(view.noticeText(), FeedbackDraft::notSetUpText);
    // It leaves the same way, keeping its text until it has gone.
    unset.attach("nope", [] { return std::optional<QByteArray>(); });
    ASSERT_TRUE(platform::visibilityFade(notice));
    EXPECT_TRUE(platform::isFadingOut(notice));
    platform::visibilityFade(notice)->setCurrentTime(platform::visibilityFade(notice)->duration());
    EXPECT_TRUE(notice->isHidden());
    // Runs the load left queued by the attach call before the second draft starts.
    runner.runAll();

    // The sent screen fades in on the phase's spring when the upload succeeds.
    testing::LoopbackServer server;
    FeedbackDraft sending(localServices(server));
    FeedbackView sent(sending);
    sent.show();
    makeReady(sending);
    sending.send();
    ASSERT_TRUE(testing::processUntil([&] { return sending.phase() == Phase::sent; }));
    QVariantAnimation* entrance = platform::visibilityFade(sent.sentScreen());
    ASSERT_TRUE(entrance);
    EXPECT_EQ(entrance->duration(), platform::Timing::springy(platform::Spring{0.25, 0.85}).milliseconds());
    // The form fades out beneath it on the same spring, and is hidden once it has gone.
    QVariantAnimation* leaving = platform::visibilityFade(sent.formPage());
    ASSERT_TRUE(leaving);
    EXPECT_EQ(leaving->duration(), entrance->duration());
    EXPECT_TRUE(platform::isFadingOut(sent.formPage()));
    // The form stays shown while it fades, so both pages draw during the crossfade.
    EXPECT_FALSE(sent.formPage()->isHidden());
    // The two fades run independently, so both are stepped to the same moment before the picture
    // is taken.
    entrance->setCurrentTime(entrance->duration() / 4);
    leaving->setCurrentTime(leaving->duration() / 4);
    writeViewPictures(sent, "feedback-form-to-sent");
    entrance->setCurrentTime(entrance->duration());
    leaving->setCurrentTime(leaving->duration());
    EXPECT_TRUE(sent.showsSentScreen());
    EXPECT_EQ(platform::visibilityProgress(sent.sentScreen()), 1);
    EXPECT_TRUE(sent.formPage()->isHidden());
    platform::Motion::setAnimationsOff(true);
}

TEST_F(FeedbackViewTest, TheFormBelowTheNoticeMovesOnTheErrorsSpring) {
    FeedbackDraft unset(services(QUrl()));
    // In a window fitted to it, as the feedback window is.
    QWidget window;
    auto* fitted = new QVBoxLayout(&window);
    fitted->setContentsMargins(0, 0, 0, 0);
    // SetFixedSize makes the window follow the form's size hint, so a taller form makes a taller
    // window.
    fitted->setSizeConstraint(QLayout::SetFixedSize);
    auto* form = new FeedbackView(unset, &window);
    FeedbackView& view = *form;
    fitted->addWidget(form);
    window.show();
    // Returns Send's top edge in window coordinates after flushing layouts, so each reading
    // reflects the notice's current animated height.
    auto sendTop = [&] {
        // Each layout asks the one around it in turn.
        for (int i = 0; i < 4; ++i) QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return view.sendButton()->mapTo(&window, QPoint()).y();
    };
    makeReady(unset);
    const int without = sendTop();
    platform::Motion::setAnimationsOff(false);
    unset.send();
    QVariantAnimation* coming = platform::visibilityFade(view.errorNotice());
    ASSERT_TRUE(coming);
    // At time zero the notice takes no room yet, so Send has not moved.
    EXPECT_EQ(sendTop(), without);
    coming->setCurrentTime(coming->duration() / 6);
    const int early = sendTop();
    EXPECT_GT(early, without);
    writeViewPictures(window, "feedback-form-notice-coming");
    coming->setCurrentTime(coming->duration());
    const int with = sendTop();
    EXPECT_GT(with, early);
    // Fully in, Send has moved by exactly the notice's height, so the room grows with the fade
    // instead of appearing at once.
    EXPECT_EQ(with - without, view.errorNotice()->height());

    unset.attach("nope", [] { return std::optional<QByteArray>(); });
    QVariantAnimation* going = platform::visibilityFade(view.errorNotice());
    ASSERT_TRUE(going);
    // Leaving mirrors arriving: partway out, Send sits between its two positions, and at the end
    // it is back where it started.
    going->setCurrentTime(going->duration() / 6);
    const int closing = sendTop();
    EXPECT_LT(closing, with);
    EXPECT_GT(closing, without);
    going->setCurrentTime(going->duration());
    EXPECT_EQ(sendTop(), without);
    runner.runAll();
    platform::Motion::setAnimationsOff(true);
}

// A mark that stops applying is still drawn as it leaves, fading (a hint) or shrinking into
// its centre as it fades (the check), on the label's spring; then it is gone.
TEST_F(FeedbackViewTest, AMarkThatStopsApplyingLeavesWithItsMotion) {
    struct Case {
        const char* name;
        Section section;
        std::function<void(FeedbackDraft&, bool before)> set;
        // The mark expected to be drawn on its way out: a hint without the check, or the check
        // without a hint.
        FeedbackFieldLabel::Mark leaving;
    } cases[] = {
        {"hint to nothing", emailSection,
         [](FeedbackDraft& d, bool before) { d.setReplyEmail(before ? "m" : ""); },
         {Hint{"That doesn't look like an email address", true}, false}},
        {"check to nothing", subjectSection,
         [](FeedbackDraft& d, bool before) { d.setSubject(before ? "Crop" : ""); },
         {std::nullopt, true}},
        {"hint to check", subjectSection,
         [](FeedbackDraft& d, bool before) { d.setSubject(before ? "Cro" : "Crop"); },
         {Hint{"A few more letters", false}, false}},
        {"check to hint", subjectSection,
         [](FeedbackDraft& d, bool before) { d.setSubject(before ? "Crop" : "Cro"); },
         {std::nullopt, true}},
    };
    // The same 0.18-second label spring applies to every case.
    const int spring = platform::Timing::springy(platform::Spring{0.18, 0.85}).milliseconds();
    for (const auto& c : cases) {
        FeedbackDraft fresh(services());
        FeedbackView view(fresh);
        view.show();
        FeedbackFieldLabel* label = view.label(c.section);
        // Sets the starting state while animations are still off, so its mark is drawn in full
        // before the change.
        c.set(fresh, true);
        const int before = markInk(*label);
        ASSERT_GT(before, 0) << c.name;
        platform::Motion::setAnimationsOff(false);
        c.set(fresh, false);
        EXPECT_EQ(label->leavingMark(), c.leaving) << c.name;
        QVariantAnimation* exit = label->markExit();
        ASSERT_TRUE(exit) << c.name;
        EXPECT_EQ(exit->duration(), spring) << c.name;
        // In the swap cases a new mark is also entering. Holding it at time zero leaves only the
        // old mark's ink to measure.
        if (QVariantAnimation* entrance = label->markEntrance()) entrance->setCurrentTime(0);
        // Right after the change the old mark is still there in full.
        EXPECT_GT(markInk(*label), before / 2) << c.name;
        exit->setCurrentTime(spring / 4);
        if (QVariantAnimation* entrance = label->markEntrance()) entrance->setCurrentTime(spring / 4);
        // The picture's name uses the case's index, found from its address within the array.
        writeViewPictures(*label, QStringLiteral("feedback-label-leaving-%1").arg(int(&c - cases)));
        exit->setCurrentTime(spring);
        if (QVariantAnimation* entrance = label->markEntrance()) entrance->setCurrentTime(spring);
        EXPECT_TRUE(label->leavingMark().isNone()) << c.name;
        // Only when no new mark is left can the label's trailing part be expected to be blank.
        if (!label->hint() && !label->isDone()) {
            EXPECT_EQ(markInk(*label), 0) << c.name;
        }
        platform::Motion::setAnimationsOff(true);
    }
}

// A hint whose text changes while it stays rolls the new text in over the old one, as a
// count going up, on the label's spring.
TEST_F(FeedbackViewTest, AHintsNewTextRollsInOverTheOld) {
    FeedbackView view(draft);
    view.show();
    FeedbackFieldLabel* label = view.label(messageSection);
    // 11 units is 9 short of the 20-unit minimum, and the extra "!" makes it 8.
    draft.setMessage("Crop is off");
    ASSERT_EQ(label->hint(), (Hint{"9 more characters", false}));
    platform::Motion::setAnimationsOff(false);
    draft.setMessage("Crop is off!");
    EXPECT_EQ(label->hint(), (Hint{"8 more characters", false}));
    EXPECT_EQ(label->hintChange().kind(), platform::TextChange::Kind::roll);
    EXPECT_EQ(label->hintChange().leaving(), "9 more characters");
    QVariantAnimation* roll = label->hintChange().animation();
    ASSERT_TRUE(roll);
    EXPECT_EQ(roll->duration(), platform::Timing::springy(platform::Spring{0.18, 0.85}).milliseconds());
    // The hint itself neither leaves nor comes again: only its text changes.
    EXPECT_TRUE(label->leavingMark().isNone());
    roll->setCurrentTime(roll->duration() / 3);
    writeViewPictures(*label, "feedback-label-hint-rolling");
    roll->setCurrentTime(roll->duration());
    // When the roll ends, only the new text is left.
    EXPECT_TRUE(label->hintChange().leaving().isEmpty());
    platform::Motion::setAnimationsOff(true);
}

// The error is the settings notice: the orange triangle beside a selectable text, on no box
// of its own, so the form's ground shows between the symbol and the text.
TEST_F(FeedbackViewTest, TheErrorNoticeIsThePlainSettingsNotice) {
    FeedbackDraft unset(services(QUrl()));
    // In a window fitted to it, as the feedback window is where the screen has room.
    QWidget window;
    auto* fitted = new QVBoxLayout(&window);
    fitted->setContentsMargins(0, 0, 0, 0);
    fitted->setSizeConstraint(QLayout::SetFixedSize);
    FeedbackView& view = *new FeedbackView(unset, &window);
    fitted->addWidget(&view);
    window.show();
    makeReady(unset);
    unset.send();
    Notice* notice = view.errorNotice()->findChild<Notice*>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->symbol(), "exclamationmark.triangle.fill");
    EXPECT_EQ(notice->tint(), platform::NamedColor::orange);
    EXPECT_EQ(notice->text(), FeedbackDraft::notSetUpText);
    EXPECT_TRUE(notice->textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QImage picture = drawView(view, 1, appearance);
        // One point is 2 pixels left of the notice's text, between the symbol and the text. The
        // other is just above the screenshot caption, on the form's ground. Equal colours in both
        // appearances show the notice paints no box of its own.
        const QPoint inside = notice->mapTo(&view, QPoint(notice->textLabel()->x() - 2, 1));
        QWidget* below = view.label(screenshotSection);
        const QPoint ground = below->mapTo(&view, QPoint(below->width() / 2, 0)) - QPoint(0, 1);
        EXPECT_EQ(picture.pixelColor(inside), picture.pixelColor(ground)) << int(appearance);
    }
}

TEST_F(FeedbackViewTest, TheFormWithAnErrorAndHintsKeepsNoRoomBeyondItsContent) {
    // In a window fitted to it, as the feedback window is.
    QWidget window;
    auto* fitted = new QVBoxLayout(&window);
    fitted->setContentsMargins(0, 0, 0, 0);
    fitted->setSizeConstraint(QLayout::SetFixedSize);
    auto* view = new FeedbackView(draft, &window);
    fitted->addWidget(view);
    window.show();
    // Every field draws a hint: a 123-unit subject is 3 too long, an 11-unit message is 9 short,
    // and "me@" is invalid. An error text is set as well.
    draft.setKind(Feedback::Kind::idea);
    draft.setSubject(QString(123, QLatin1Char('s')));
    draft.setMessage("Crop is off");
    draft.setReplyEmail("me@");
    draft.setErrorMessage((FeedbackSender::SendError{FeedbackSender::SendError::Kind::refused, {}}.text()));
    // Flushes layouts up to the window before any size is read.
    for (int i = 0; i < 4; ++i) QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    writeViewPictures(window, "feedback-form-error-and-hints");
    // The one-line notice takes its gap above and its line, and the form no more than its
    // content: no room is kept for lines the text does not have.
    Notice* notice = view->notice();
    EXPECT_EQ(notice->height(), notice->heightForWidth(notice->width()));
    EXPECT_LT(notice->height(), 2 * QFontMetrics(notice->textLabel()->font()).lineSpacing());
    // The 16 pixels are the gap the wrapper keeps above the notice.
    EXPECT_EQ(view->errorNotice()->height(), 16 + notice->height());
    EXPECT_EQ(view->formPage()->height(), view->formPage()->heightForWidth(view->formPage()->width()));
}

TEST_F(FeedbackViewTest, EscapeClosesTheWindowWhileWriting) {
    FeedbackView view(draft);
    int closes = 0;
    view.setCloseWindow([&] { ++closes; });
    view.show();
    // The view is made the active window, as a real one would be when a user presses keys in it.
    QApplication::setActiveWindow(&view);
    QTest::keyClick(view.subjectField()->editor(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
}

TEST_F(FeedbackViewTest, TheWellOffersTheEditorShotAndShowsWhatWillBeSent) {
    FeedbackScreenshotWell well(draft);
    well.resize(404, well.sizeHint().height());
    well.show();
    EXPECT_EQ(well.shotTile(), nullptr);
    EXPECT_EQ(well.chooseTile()->accessibleName(), "Choose or drop");

    const QByteArray shot = shotBytes(QColor(40, 110, 200));
    // The tile for the editor's shot is disabled, with a waiting tooltip, until runAll runs the
    // render.
    draft.requestEditorShot([shot] { return std::optional<QByteArray>(shot); });
    ASSERT_NE(well.shotTile(), nullptr);
    EXPECT_FALSE(well.shotTile()->isEnabled());
    EXPECT_EQ(well.shotTile()->toolTip(), "Getting the editor's shot ready\u2026");
    runner.runAll();
    ASSERT_NE(well.shotTile(), nullptr);
    EXPECT_TRUE(well.shotTile()->isEnabled());
    EXPECT_EQ(well.shotTile()->toolTip(), "Attach the shot in the editor, as it looks there");

    QTest::mouseClick(well.shotTile(), Qt::LeftButton, {}, QPoint(56, 35));
    // Clicking attaches the exact bytes and swaps the tile for the attached row. Remove brings the
    // tile back.
    EXPECT_EQ(draft.feedback().screenshot, shot);
    ASSERT_NE(well.attachedRow(), nullptr);
    EXPECT_EQ(well.shotTile(), nullptr);
    QTest::mouseClick(well.removeButton(), Qt::LeftButton, {}, well.removeButton()->rect().center());
    EXPECT_FALSE(draft.feedback().screenshot);
    EXPECT_NE(well.shotTile(), nullptr);
}

TEST_F(FeedbackViewTest, AttachingAndRemovingFadeTheRowAndTheTilesOnTheAttachmentSpring) {
    // In a window fitted to it, as in the form.
    QWidget window;
    auto* fitted = new QVBoxLayout(&window);
    fitted->setContentsMargins(0, 0, 0, 0);
    fitted->setSizeConstraint(QLayout::SetFixedSize);
    auto* well = new FeedbackScreenshotWell(draft, &window);
    well->setFixedWidth(404);
    fitted->addWidget(well);
    window.show();
    // Flushes pending layouts, so the height read reflects the resize animation's current step.
    auto wellHeight = [&] {
        for (int i = 0; i < 2; ++i) QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return well->height();
    };
    platform::Motion::setAnimationsOff(false);
    const int spring = platform::Timing::springy(platform::Spring{0.25, 0.85}).milliseconds();
    QWidget* tiles = well->chooseTile()->parentWidget();
    const int tilesHeight = wellHeight();
    draft.setScreenshot(shotBytes(QColor(40, 110, 200)));
    QWidget* row = well->attachedRow();
    ASSERT_TRUE(row);
    for (QWidget* changing : {row, tiles}) {
        QVariantAnimation* fade = platform::visibilityFade(changing);
        ASSERT_TRUE(fade);
        EXPECT_EQ(fade->duration(), spring);
    }
    EXPECT_TRUE(platform::isFadingOut(tiles));
    // The outgoing tiles ignore the mouse while they fade, so a click cannot land on a control
    // that is leaving.
    EXPECT_TRUE(tiles->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The well goes from the tiles' height to the row's on the same spring.
    QVariantAnimation* resize = platform::heightChange(well);
    ASSERT_TRUE(resize);
    EXPECT_EQ(resize->duration(), spring);
    // At time zero the well keeps the tiles' height.
    EXPECT_EQ(wellHeight(), tilesHeight);
    const int rowHeight = row->sizeHint().height();
    ASSERT_NE(rowHeight, tilesHeight);
    for (QVariantAnimation* step : {platform::visibilityFade(row), platform::visibilityFade(tiles), resize}) {
        step->setCurrentTime(spring / 6);
    }
    // At one sixth of the spring, the height has left the tiles' value but not yet reached the
    // row's.
    EXPECT_GT(std::abs(wellHeight() - tilesHeight), 0);
    EXPECT_LT(std::abs(wellHeight() - tilesHeight), std::abs(rowHeight - tilesHeight));
    writeViewPictures(window, "feedback-well-attaching");
    for (QVariantAnimation* step : {platform::visibilityFade(row), platform::visibilityFade(tiles), resize}) {
        step->setCurrentTime(spring);
    }
    EXPECT_TRUE(tiles->isHidden());
    EXPECT_EQ(platform::visibilityProgress(row), 1);
    EXPECT_EQ(wellHeight(), rowHeight);
    // After the resize ends, no maximum height is left on the well, so later content can still
    // grow it.
    EXPECT_EQ(well->maximumHeight(), QWIDGETSIZE_MAX);

    // Removing reverses the motion: the row fades out, the tiles are shown at once to fade in, and
    // the row is gone only once its fade ends.
    draft.setScreenshot(std::nullopt);
    EXPECT_TRUE(platform::isFadingOut(row));
    EXPECT_FALSE(tiles->isHidden());
    ASSERT_TRUE(platform::heightChange(well));
    for (QVariantAnimation* step : {platform::visibilityFade(row), platform::visibilityFade(tiles),
                                    platform::heightChange(well)}) {
        step->setCurrentTime(spring);
    }
    EXPECT_EQ(well->attachedRow(), nullptr);
    // The tiles take mouse events again once they are back.
    EXPECT_FALSE(tiles->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(wellHeight(), tilesHeight);
    platform::Motion::setAnimationsOff(true);
}

TEST_F(FeedbackViewTest, ChooseOrDropReadsPreparingWhileAFileIsPrepared) {
    FeedbackScreenshotWell well(draft);
    well.show();
    // While a file is prepared, the choose tile says so and cannot be pressed. runAll ends the
    // preparation and restores it.
    draft.attach("nope", [] { return std::optional<QByteArray>(); });
    EXPECT_EQ(well.chooseTile()->accessibleName(), "Preparing\u2026");
    EXPECT_FALSE(well.chooseTile()->isEnabled());
    runner.runAll();
    EXPECT_EQ(well.chooseTile()->accessibleName(), "Choose or drop");
    EXPECT_TRUE(well.chooseTile()->isEnabled());
}

TEST_F(FeedbackViewTest, TheSizeLineGivesPixelsAndBytes) {
    // A KB is 1000 bytes here, so 412,000 bytes reads 412 KB. A null image drops the pixel part,
    // and a single byte takes the singular.
    EXPECT_EQ(FeedbackScreenshotWell::sizeCaption(QImage(1600, 1000, QImage::Format_RGB32), 412'000),
              "1600 \u00D7 1000 \u00B7 412 KB");
    EXPECT_EQ(FeedbackScreenshotWell::sizeCaption(QImage(), 1), "1 byte");
}

TEST_F(FeedbackViewTest, PicturesOfTheFormTheWellAndTheSentScreen) {
    FeedbackView view(draft);
    view.adjustSize();
    writeViewPictures(view, "feedback-form-empty");

    draft.setKind(Feedback::Kind::bug);
    draft.setSubject("Cro");
    draft.setMessage("The crop moves by one pixel after undo.");
    draft.setReplyEmail("me@");
    draft.setErrorMessage((FeedbackSender::SendError{FeedbackSender::SendError::Kind::unreachable, {}}.text()));
    view.adjustSize();
    writeViewPictures(view, "feedback-form-filled");

    FeedbackScreenshotWell well(draft);
    well.resize(404, well.sizeHint().height());
    draft.requestEditorShot([] { return std::optional<QByteArray>(shotBytes(QColor(40, 110, 200))); });
    draft.attach("nope", [] { return std::optional<QByteArray>(); });
    writeViewPictures(well, "feedback-well-rendering-preparing");
    runner.runAll();
    writeViewPictures(well, "feedback-well-offered");
    draft.attachEditorShot();
    writeViewPictures(well, "feedback-well-attached");
    draft.setScreenshot(std::nullopt);
    draft.requestEditorShot(nullptr);
    writeViewPictures(well, "feedback-well-choose-only");
}

// The name of the control that has the keyboard focus.
QString focusName() {
    const QWidget* focused = QApplication::focusWidget();
    // Stops are compared by object name, so each focus stop must carry the name the tables use.
    return focused ? focused->objectName() : QStringLiteral("(none)");
}

// Where the focus of `stop` shows: the control itself, or the field around it whose focus it
// takes.
QWidget* focusFace(QWidget* stop) {
    QWidget* parent = stop->parentWidget();
    return parent && parent->focusProxy() == stop ? parent : stop;
}

// The part of `widget` that its parents leave in view, in the window's coordinates.
QRect shownPart(QWidget* widget, QWidget& window) {
    QRect part(widget->mapTo(&window, QPoint()), widget->size());
    // Intersecting with each ancestor up to the window clips the rectangle to any scroll viewport.
    // It equals the widget's own rectangle only when nothing hides part of it.
    for (QWidget* parent = widget->parentWidget(); parent && parent != &window; parent = parent->parentWidget()) {
        part &= QRect(parent->mapTo(&window, QPoint()), parent->size());
    }
    return part & window.rect();
}

// Pixels of `area` that differ clearly between two pictures of the same window.
int changedPixels(const QImage& a, const QImage& b, const QRect& area) {
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            // Uses 60 per channel, a larger step than markInk's 24, so only a clear change counts.
            if (std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                          std::abs(p.blue() - q.blue())}) > 60) {
                ++changed;
            }
        }
    }
    return changed;
}

// Tab goes through every control of the window in reading order, from the subject field where
// the window puts the caret, and Shift+Tab comes back the same way; a control that cannot act
// (Send before the form is complete, "This shot" while it renders) is passed over. Each stop
// is wholly in view when it has the focus, scrolled there on a short screen, and wears a focus
// look that the window's picture shows.
TEST_F(FeedbackViewTest, TabGoesThroughEveryControlInReadingOrderWithAVisibleFocus) {
    const QByteArray shot = shotBytes(QColor(40, 110, 200));
    // stops is the expected order, starting from the subject field. Disabled controls are absent:
    // there is no Send while the form is incomplete, and no thisShot while the shot renders. A
    // screenHeight under 1000 makes the form scroll.
    struct Case {
        const char* name;
        std::function<void(FeedbackDraft&)> set;
        int screenHeight;
        QStringList stops;
        QStringList drawn;  // the stops whose pictures are written
    } cases[] = {
        {"a fresh form", [](FeedbackDraft&) {}, 1000,
         {"subject", "message", "email", "chooseOrDrop", "cancel", "kindPicker"}, {}},
        {"a complete form with the editor's shot on offer",
         [&](FeedbackDraft& d) {
             makeReady(d);
             d.requestEditorShot([shot] { return std::optional<QByteArray>(shot); });
             runner.runAll();
         },
         1000, {"subject", "message", "email", "thisShot", "chooseOrDrop", "cancel", "send", "kindPicker"},
         {"subject", "message", "email", "thisShot", "chooseOrDrop", "cancel", "send", "kindPicker"}},
        {"the editor's shot still rendering",
         [&](FeedbackDraft& d) { d.requestEditorShot([shot] { return std::optional<QByteArray>(shot); }); }, 1000,
         {"subject", "message", "email", "chooseOrDrop", "cancel", "kindPicker"}, {}},
        {"a screenshot attached and an error shown",
         [&](FeedbackDraft& d) {
             makeReady(d);
             d.setScreenshot(shot);
             d.setErrorMessage(FeedbackDraft::unreadableFileText);
         },
         1000, {"subject", "message", "email", "remove", "cancel", "send", "kindPicker"}, {"remove"}},
        {"a short screen, where the form scrolls",
         [&](FeedbackDraft& d) {
             makeReady(d);
             d.requestEditorShot([shot] { return std::optional<QByteArray>(shot); });
             runner.runAll();
         },
         384, {"subject", "message", "email", "thisShot", "chooseOrDrop", "cancel", "send", "kindPicker"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own controller around a new draft, so neither focus nor state
        // carries over between cases.
        FeedbackWindowController controller{std::make_unique<FeedbackDraft>(services())};
        // The available area is 960 wide and the case's height tall, starting at y 24.
        controller.setAvailableArea([&](const QWidget&) { return QRect(0, 24, 960, c.screenHeight); });
        controller.show();
        // After the showing, which takes the editor's shot of its moment.
        c.set(controller.draft());
        QWidget& window = *controller.window();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(window.isActiveWindow());
        // Only the 384-pixel area makes the form body scroll.
        EXPECT_EQ(controller.view()->formBody()->scrolls(), c.screenHeight < 1000);

        const int count = int(c.stops.size());
        // Around the whole cycle and one step more, back to the subject, then back again.
        std::vector<QImage> pictures;
        // count + 1 steps go round the cycle and land on the first stop again, leaving count + 1
        // pictures. Picture i has the focus on stop i mod count.
        for (int step = 0; step <= count; ++step) {
            if (step > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(focusName().toStdString(), c.stops[step % count].toStdString()) << "after " << step << " tabs";
            QWidget* face = focusFace(QApplication::focusWidget());
            EXPECT_TRUE(face->isVisible()) << focusName().toStdString();
            const QRect placed(face->mapTo(&window, QPoint()), face->size());
            EXPECT_FALSE(placed.isEmpty()) << focusName().toStdString();
            // Equal rectangles mean no ancestor clips the stop, so a scrolling form must have
            // brought it fully into view.
            EXPECT_EQ(shownPart(face, window), placed) << focusName().toStdString();
            pictures.push_back(drawView(window, 1, Appearance::light));
            // step < count skips the second picture of the first stop.
            if (c.drawn.contains(focusName()) && step < count) writeViewPictures(window, "feedback-focus-" + focusName());
        }
        // From the first stop, Shift+Tab wraps to the last stop and walks back to the first.
        for (int step = count - 1; step >= 0; --step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            EXPECT_EQ(focusName().toStdString(), c.stops[step].toStdString()) << "back to step " << step;
        }

        // The stop's look while it has the focus, against the same place once the focus has
        // moved on: the focus shows, clearly changing at least half of a ring round the stop.
        if (c.screenHeight < 1000) continue;  // the form scrolls between the two pictures
        // Picture step has the focus here and picture step + 1 on the next stop, so their
        // difference over the face is the focus look. width + height is half the ring's 2(width +
        // height): for a 200 × 30 face, 230 pixels.
        for (int step = 0; step < count; ++step) {
            QWidget* stop = controller.view()->window()->findChild<QWidget*>(c.stops[step]);
            ASSERT_TRUE(stop) << c.stops[step].toStdString();
            QWidget* face = focusFace(stop);
            const QRect placed(face->mapTo(&window, QPoint()), face->size());
            EXPECT_GE(changedPixels(pictures[std::size_t(step)], pictures[std::size_t(step + 1)], placed),
                      placed.width() + placed.height())
                << c.stops[step].toStdString();
        }
    }
}

// With the focus on the kind picker the arrow keys move the choice, stopping at either end; from
// no choice, Right and Down take the first kind and Left and Up the last. Space and Return
// change nothing, and neither sends nor closes the window.
TEST_F(FeedbackViewTest, TheKindPickerTakesItsChoiceFromTheArrowKeys) {
    using Kind = Feedback::Kind;
    struct Case {
        std::optional<Kind> from;
        Qt::Key key;
        std::optional<Kind> to;
    } cases[] = {
        {std::nullopt, Qt::Key_Right, Kind::bug},   {std::nullopt, Qt::Key_Down, Kind::bug},
        {std::nullopt, Qt::Key_Left, Kind::other},  {std::nullopt, Qt::Key_Up, Kind::other},
        {Kind::bug, Qt::Key_Right, Kind::idea},     {Kind::idea, Qt::Key_Down, Kind::question},
        {Kind::question, Qt::Key_Left, Kind::idea}, {Kind::idea, Qt::Key_Up, Kind::bug},
        {Kind::other, Qt::Key_Right, Kind::other},  {Kind::bug, Qt::Key_Left, Kind::bug},
        {Kind::idea, Qt::Key_Space, Kind::idea},    {Kind::idea, Qt::Key_Return, Kind::idea},
        {std::nullopt, Qt::Key_Space, std::nullopt}, {std::nullopt, Qt::Key_Return, std::nullopt},
    };
    testing::LoopbackServer server;
    FeedbackDraft local(localServices(server));
    FeedbackView view(local);
    int closes = 0;
    view.setCloseWindow([&] { ++closes; });
    view.show();
    QApplication::setActiveWindow(&view);
    FeedbackKindPicker* picker = view.kindPicker();
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString() + " from kind " + std::to_string(c.from ? int(*c.from) : -1));
        // Each case starts from a fresh, ready draft, so Return would have something to send if it
        // sent anything.
        local.reset();
        makeReady(local);
        if (c.from) {
            local.setKind(*c.from);
        } else {
            // Clears the kind by passing a copy without one to setFeedback.
            Feedback noKind = local.feedback();
            noKind.kind.reset();
            local.setFeedback(noKind);
        }
        // Focuses the picker as Tab would.
        picker->setFocus(Qt::TabFocusReason);
        QSignalSpy chosen(picker, &FeedbackKindPicker::chosen);
        QTest::keyClick(picker, c.key);
        EXPECT_EQ(local.feedback().kind, c.to);
        EXPECT_EQ(picker->selection(), c.to);
        // The chosen signal fires once exactly when the kind changes, and never on a key that
        // leaves it as it was.
        EXPECT_EQ(chosen.count(), c.from != c.to ? 1 : 0);
        EXPECT_EQ(focusName(), "kindPicker");
    }
    // Taken over all the cases: nothing closed, the phase is still writing, and the server saw no
    // request, so neither Space nor Return sent the ready form.
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(local.phase(), Phase::writing);
    EXPECT_TRUE(server.requests().empty());
}

// Space presses the focused control of the well and of the footer, as a click would.
TEST_F(FeedbackViewTest, SpacePressesTheFocusedButton) {
    const QByteArray shot = shotBytes(QColor(40, 110, 200));
    FeedbackView view(draft);
    int closes = 0;
    view.setCloseWindow([&] { ++closes; });
    view.show();
    QApplication::setActiveWindow(&view);
    // Returns false when the control is missing, hidden or refuses the focus. The ASSERT on the
    // result then reports a control that cannot be reached, instead of a key sent nowhere.
    const auto press = [&](const QString& name) {
        QWidget* control = view.findChild<QWidget*>(name);
        if (!control || !control->isVisible()) return false;
        control->setFocus(Qt::TabFocusReason);
        if (focusName() != name) return false;
        QTest::keyClick(control, Qt::Key_Space);
        return true;
    };

    draft.requestEditorShot([shot] { return std::optional<QByteArray>(shot); });
    runner.runAll();
    ASSERT_TRUE(press("thisShot"));
    EXPECT_EQ(draft.feedback().screenshot, shot);
    ASSERT_TRUE(press("remove"));
    EXPECT_FALSE(draft.feedback().screenshot);

    // The scripted dialog will answer with no file.
    dialogs.answerOpen(std::nullopt);
    ASSERT_TRUE(press("chooseOrDrop"));
    // The dialog request is made after the key press returns, so events are processed until it
    // appears. A single request means Space pressed the tile once.
    ASSERT_TRUE(testing::processUntil([&] { return !dialogs.requests().empty(); }));
    EXPECT_EQ(dialogs.requests().size(), 1u);

    // Cancel reaches the same close callback as Escape.
    ASSERT_TRUE(press("cancel"));
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace pelmora
