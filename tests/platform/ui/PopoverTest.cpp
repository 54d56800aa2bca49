/*
 * Tests Popover placement and dismissal. presentAt places the body against an anchor rectangle on
 * a given screen, flips or takes the roomier side, slides along the screen edge and scrolls
 * content taller than the room. present with an anchor widget draws the popover inside that window
 * when it fits, and otherwise as a separate masked window. Every kind of closing writes false
 * through the bound callback, and keyboard focus is taken for the content and given back
 * afterwards.
 */
#include "platform/ui/Popover.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "support/Patience.h"

namespace pelmora::platform {
namespace {

// The screen is passed in, so placement does not depend on the machine's real screen.
const QRect screen(0, 0, 1200, 800);

struct BoundPopover {
    Popover popover;
    // Starts true, so a write of false is visible; writes counts how many times the binding was
    // called.
    bool presented = true;
    int writes = 0;
    BoundPopover() {
        auto* content = new QLabel("Save this look");
        content->setFixedSize(200, 80);
        popover.setContent(content);
        popover.bind([this](bool value) {
            presented = value;
            ++writes;
        });
    }
};

TEST(Popover, EscapeClosesItAndWritesTheFlagFalse) {
    BoundPopover bound;
    bound.popover.presentAt(QRect(500, 300, 40, 20), ArrowEdge::bottom, screen);
    ASSERT_TRUE(bound.popover.isVisible());
    QTest::keyClick(&bound.popover, Qt::Key_Escape);
    EXPECT_FALSE(bound.popover.isVisible());
    EXPECT_FALSE(bound.presented);
    // Exactly one write, so closing does not report twice.
    EXPECT_EQ(bound.writes, 1);
}

TEST(Popover, ClosingAnyOtherWayWritesTheFlagFalseToo) {
    BoundPopover bound;
    bound.popover.presentAt(QRect(500, 300, 40, 20), ArrowEdge::top, screen);
    bound.popover.close();
    EXPECT_FALSE(bound.presented);
    EXPECT_EQ(bound.writes, 1);
}

TEST(Popover, ShowsItsContentInsideTheBody) {
    BoundPopover bound;
    bound.popover.presentAt(QRect(500, 300, 40, 20), ArrowEdge::trailing, screen);
    // The body is sized to the content's fixed 200 × 80, and the content fills it exactly.
    EXPECT_EQ(QRectF(bound.popover.content()->geometry()), bound.popover.bodyRect());
    EXPECT_EQ(bound.popover.bodyRect().size(), QSizeF(200, 80));
}

struct FlipCase {
    QRect anchor;
    ArrowEdge preferred;
    ArrowEdge used;
};

TEST(Popover, UsesTheOppositeEdgeWhenThePreferredOneHasNoRoom) {
    // An anchor at y 760 to 779 on an 800-pixel screen leaves 20 pixels below, too few for the
    // 80-tall body, so the popover goes above. The centred last case has room and keeps its
    // preferred edge.
    const FlipCase cases[] = {
        {QRect(500, 760, 40, 20), ArrowEdge::bottom, ArrowEdge::top},
        {QRect(500, 10, 40, 20), ArrowEdge::top, ArrowEdge::bottom},
        {QRect(1150, 300, 40, 20), ArrowEdge::trailing, ArrowEdge::leading},
        {QRect(10, 300, 40, 20), ArrowEdge::leading, ArrowEdge::trailing},
        {QRect(500, 300, 40, 20), ArrowEdge::bottom, ArrowEdge::bottom},
    };
    for (const FlipCase& c : cases) {
        BoundPopover bound;
        bound.popover.presentAt(c.anchor, c.preferred, screen);
        EXPECT_EQ(bound.popover.arrowEdge(), c.used) << c.anchor.x() << "," << c.anchor.y();
        bound.popover.close();
    }
}

TEST(Popover, SlidesAlongTheScreenEdgeWhileTheArrowKeepsToTheAnchor) {
    BoundPopover bound;
    // The anchor spans x 1160 to 1189, near the screen's right edge at 1199, so the body has to
    // shift left to stay on screen.
    const QRect anchor(1160, 300, 30, 20);
    bound.popover.presentAt(anchor, ArrowEdge::bottom, screen);
    const QRectF body = bound.popover.bodyRect().translated(bound.popover.pos());
    // QRectF::right is x + width while QRect::right is 1199, hence the + 1.
    EXPECT_LE(body.right(), screen.right() + 1);
    const QPointF tip = bound.popover.arrowTip() + bound.popover.pos();
    // The arrow leans towards the anchor as far as the rounded corner lets it.
    EXPECT_GT(tip.x(), body.center().x());
    // A bottom arrow's tip sits at the anchor's lower edge: 319 + 1 = 320.
    EXPECT_NEAR(tip.y(), anchor.bottom() + 1, 1);
}

// A popover taller than the screen leaves on either side of its anchor, on a screen as short
// as 1200 device pixels are at scale 2.
struct TallCase {
    QRect anchor;
    ArrowEdge preferred;
    ArrowEdge used;
};

TEST(Popover, TakesTheSideWithMoreRoomStaysOnTheScreenAndScrollsWhatDoesNotFit) {
    const QRect shortScreen(0, 0, 960, 600);
    // The 700-tall content fits on neither side of a 600-tall screen. An anchor at y 420 has more
    // room above, so the popover goes above even though bottom was preferred. An anchor at y 100
    // has more room below, so it goes below even when top was preferred.
    const TallCase cases[] = {
        {QRect(400, 420, 20, 20), ArrowEdge::bottom, ArrowEdge::top},
        {QRect(400, 100, 20, 20), ArrowEdge::bottom, ArrowEdge::bottom},
        {QRect(400, 100, 20, 20), ArrowEdge::top, ArrowEdge::bottom},
        {QRect(900, 300, 20, 20), ArrowEdge::trailing, ArrowEdge::leading},
    };
    for (const TallCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.anchor.x() << "," << c.anchor.y());
        Popover popover;
        auto* content = new QLabel("Every backdrop");
        content->setFixedSize(300, 700);
        popover.setContent(content);
        popover.presentAt(c.anchor, c.preferred, shortScreen);
        EXPECT_EQ(popover.arrowEdge(), c.used);
        EXPECT_TRUE(popover.scrollsContent());
        const QRectF body = popover.bodyRect().translated(popover.pos());
        // However tall the content, the body stays wholly on the screen.
        EXPECT_TRUE(QRectF(shortScreen).contains(body)) << body.y() << " " << body.height();
        // The arrow still touches the anchor.
        const QPointF tip = popover.arrowTip() + popover.pos();
        if (c.used == ArrowEdge::top) {
            EXPECT_NEAR(tip.y(), c.anchor.top(), 1);
        } else if (c.used == ArrowEdge::bottom) {
            EXPECT_NEAR(tip.y(), c.anchor.bottom() + 1, 1);
        }
        // The content keeps its size and lies inside the body, where the wheel moves it.
        EXPECT_EQ(content->size(), QSize(300, 700));
        const QRect shown(content->mapTo(&popover, QPoint()), content->size());
        // The content overlaps the body, though the body may show only part of it.
        EXPECT_TRUE(popover.bodyRect().toRect().intersects(shown));
        auto* scroller = popover.findChild<QScrollArea*>();
        ASSERT_TRUE(scroller);
        const int top = content->mapTo(&popover, QPoint()).y();
        // An angle delta of -120 is one wheel notch down, which should move the content up.
        QWheelEvent wheel(QPointF(10, 10), scroller->viewport()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroller->viewport(), &wheel);
        EXPECT_LT(content->mapTo(&popover, QPoint()).y(), top);
        popover.close();
    }
}

TEST(Popover, ContentThatFitsDoesNotScrollAndShowsWholeAgainAfterScrolling) {
    Popover popover;
    auto* content = new QLabel("Border colour");
    content->setFixedSize(200, 300);
    popover.setContent(content);
    // 300-tall content does not fit beside an anchor on a 400-tall screen, so it scrolls.
    popover.presentAt(QRect(400, 250, 20, 20), ArrowEdge::bottom, QRect(0, 0, 960, 400));
    ASSERT_TRUE(popover.scrollsContent());
    popover.close();
    popover.presentAt(QRect(400, 50, 20, 20), ArrowEdge::bottom, QRect(0, 0, 960, 600));
    EXPECT_FALSE(popover.scrollsContent());
    // After scrolling once, a roomy presentation puts the content back as the popover's direct
    // child, filling the body.
    EXPECT_EQ(content->parentWidget(), &popover);
    EXPECT_EQ(QRectF(content->geometry()), popover.bodyRect());
}

// A window holding an anchor button and a bystander button, and a popover whose content is
// a text field that takes the focus when it is shown, as the save-look form's does.
struct Hosted {
    // The anchor sits at the top left and the bystander near the bottom right, so a click on one
    // never lands on the other.
    QWidget window;
    QPushButton* anchor = new QPushButton("Anchor", &window);
    QPushButton* bystander = new QPushButton("Other", &window);
    QLineEdit* field = nullptr;
    Popover popover;
    bool presented = false;
    int anchorClicks = 0;
    int bystanderClicks = 0;

    explicit Hosted(QSize size) {
        window.resize(size);
        anchor->setGeometry(20, 20, 60, 24);
        bystander->setGeometry(size.width() - 80, size.height() - 40, 60, 24);
        QObject::connect(anchor, &QPushButton::clicked, [this] { ++anchorClicks; });
        QObject::connect(bystander, &QPushButton::clicked, [this] { ++bystanderClicks; });
        popover.bind([this](bool value) { presented = value; });
        window.show();
        window.activateWindow();
        // Focus checks later need the window active; patientWaitMs allows for slow platforms.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, pelmora::testing::patientWaitMs));
    }
    void present() {
        auto* content = new FocusingForm;
        field = content->field;
        popover.setContent(content);
        // Set true before presenting, so the tests can see the binding write it false on close.
        presented = true;
        popover.present(anchor, ArrowEdge::bottom);
    }

    struct FocusingForm : QWidget {
        QLineEdit* field = new QLineEdit(this);
        // A fixed 240 × 90 form. It moves the focus into its field each time it is shown.
        FocusingForm() {
            setFixedSize(240, 90);
            new QVBoxLayout(this);
            layout()->addWidget(field);
        }
        void showEvent(QShowEvent* event) override {
            QWidget::showEvent(event);
            field->setFocus(Qt::PopupFocusReason);
        }
    };
};

TEST(PopoverInAWindow, IsDrawnInsideTheAnchorsWindowWhenItHasRoom) {
    Hosted hosted(QSize(600, 400));
    hosted.present();
    ASSERT_TRUE(hosted.popover.isVisible());
    EXPECT_TRUE(hosted.popover.isInsideWindow());
    EXPECT_EQ(hosted.popover.parentWidget(), &hosted.window);
    const QRectF body = hosted.popover.bodyRect().translated(hosted.popover.pos());
    EXPECT_TRUE(QRectF(hosted.window.rect()).contains(body)) << body.x() << "," << body.y();
    // The anchor's bottom is 20 + 24 - 1 = 43. The test expects the body to start about 9 pixels
    // below that edge, at y 53.
    EXPECT_NEAR(body.top() - std::ceil(9.0), hosted.anchor->geometry().bottom() + 1, 1);
}

TEST(PopoverInAWindow, BecomesAnOpaqueCardShapedToItsBodyWhenTheWindowIsTooSmall) {
    // A 200 × 120 window cannot hold the 240-wide form, so the popover becomes its own window.
    Hosted hosted(QSize(200, 120));
    hosted.present();
    ASSERT_TRUE(hosted.popover.isVisible());
    EXPECT_FALSE(hosted.popover.isInsideWindow());
    // Translucent windows turn black where the desktop does not composite; the mask cuts the
    // corners instead.
    EXPECT_FALSE(hosted.popover.testAttribute(Qt::WA_TranslucentBackground));
    const QRegion mask = hosted.popover.mask();
    const QRectF body = hosted.popover.bodyRect();
    EXPECT_TRUE(mask.contains(body.center().toPoint()));
    EXPECT_FALSE(mask.contains(body.topLeft().toPoint()));   // a rounded corner
    // (1, 1) lies in the margin around the body, outside the mask.
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));               // the shadow's margin
}

TEST(PopoverInAWindow, APressOutsideClosesItAndOneOnTheAnchorDoesNotOpenItAgain) {
    Hosted hosted(QSize(600, 400));
    hosted.present();
    ASSERT_TRUE(hosted.popover.isInsideWindow());
    QTest::mouseClick(hosted.bystander, Qt::LeftButton);
    EXPECT_FALSE(hosted.popover.isVisible());
    EXPECT_FALSE(hosted.presented);
    // The click closes the popover and still reaches the bystander, so the popover does not
    // swallow the press.
    EXPECT_EQ(hosted.bystanderClicks, 1);   // the press still reaches what was clicked

    hosted.present();
    QTest::mouseClick(hosted.anchor, Qt::LeftButton);
    EXPECT_FALSE(hosted.popover.isVisible());
    // Zero anchor clicks: the press on the anchor only closes the popover and does not reach the
    // button.
    EXPECT_EQ(hosted.anchorClicks, 0);

    hosted.present();
    QTest::mouseClick(hosted.field, Qt::LeftButton);
    // A click inside the popover's own field leaves it open.
    EXPECT_TRUE(hosted.popover.isVisible());
}

TEST(PopoverInAWindow, TakesTheKeyboardForItsFieldAndEscapeBeforeTheWindowsShortcut) {
    // Both sizes are checked, one with the popover inside the window and one with it as a separate
    // window.
    for (const QSize size : {QSize(600, 400), QSize(200, 120)}) {
        Hosted hosted(size);
        int escapes = 0;
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &hosted.window);
        QObject::connect(shortcut, &QShortcut::activated, [&escapes] { ++escapes; });
        hosted.anchor->setFocus();
        hosted.present();
        // A separate popover window must become active before its field can have the focus.
        if (!hosted.popover.isInsideWindow()) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&hosted.popover, pelmora::testing::patientWaitMs));
        }
        EXPECT_EQ(QApplication::focusWidget(), hosted.field) << size.width();
        QTest::keyClicks(QApplication::focusWidget(), "Mine");
        EXPECT_EQ(hosted.field->text(), "Mine");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(hosted.popover.isVisible()) << size.width();
        EXPECT_FALSE(hosted.presented);
        // The popover takes Escape first, so the window's shortcut never fires.
        EXPECT_EQ(escapes, 0);
        // The keyboard goes back to what had it, not left with the hidden field.
        EXPECT_EQ(hosted.window.focusWidget(), hosted.anchor) << size.width();
    }
}

TEST(PopoverInAWindow, ClosesWhenTheApplicationLosesTheActiveWindow) {
    for (const QSize size : {QSize(600, 400), QSize(200, 120)}) {
        Hosted hosted(size);
        hosted.present();
        ASSERT_TRUE(hosted.popover.isVisible());
        // What the platform reports when another application's window comes to the front.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_FALSE(hosted.popover.isVisible()) << size.width();
        EXPECT_FALSE(hosted.presented);
        // Restores the active state, so the next size and later tests start from an active
        // application.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    }
}

TEST(PopoverInAWindow, ClosesWhenItsWindowIsResized) {
    Hosted hosted(QSize(600, 400));
    hosted.present();
    ASSERT_TRUE(hosted.popover.isInsideWindow());
    // Any resize of the host window closes a popover drawn inside it.
    hosted.window.resize(640, 420);
    EXPECT_FALSE(hosted.popover.isVisible());
    EXPECT_FALSE(hosted.presented);
}

}  // namespace
}  // namespace pelmora::platform
