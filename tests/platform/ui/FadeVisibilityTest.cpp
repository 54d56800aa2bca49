// Views coming and going with a transition, drawn as they go: stepped by hand.
#include "platform/ui/FadeVisibility.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/ui/Motion.h"

namespace pelmora::platform {
namespace {

// A solid red square on a white window.
class Square : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

// The red square starts hidden, so each test begins with nothing drawn at (50, 50).
class FadeVisibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        Motion::setAnimationsOff(false);
        window.resize(100, 100);
        window.setAutoFillBackground(true);
        QPalette white = window.palette();
        white.setColor(QPalette::Window, Qt::white);
        window.setPalette(white);
        square = new Square(&window);
        square->setGeometry(20, 40, 60, 20);
        square->hide();
        window.show();
    }
    void TearDown() override { Motion::setAnimationsOff(false); }

    // Grabs the whole window on each call, so the colour reflects the frame the animation was last
    // set to.
    QColor at(int x, int y) { return window.grab().toImage().pixelColor(x, y); }

    QWidget window;
    Square* square = nullptr;
};

TEST_F(FadeVisibilityTest, AComingViewIsShownAtOnceAndDrawnFadingIn) {
    // The view is visible at once, yet the first grab is white: it is drawn at zero opacity.
    QVariantAnimation* fade = fadeVisibility(square, true, Timing::linear(0.2));
    ASSERT_TRUE(fade);
    EXPECT_TRUE(square->isVisible());
    EXPECT_EQ(at(50, 50), QColor(Qt::white));
    fade->setCurrentTime(100);
    const QColor half = at(50, 50);
    // Red at half opacity over white keeps red at 255 and gives green and blue about 128.
    EXPECT_NEAR(half.green(), 128, 8);   // red at half over white
    EXPECT_EQ(half.red(), 255);
    fade->setCurrentTime(200);
    EXPECT_EQ(at(50, 50), QColor(Qt::red));
    EXPECT_FALSE(square->graphicsEffect());
}

TEST_F(FadeVisibilityTest, AGoingViewIsDrawnMovingAwayAndHiddenAtTheEnd) {
    fadeVisibility(square, true, Timing::linear(0.2));
    // Jumps the coming fade to its end, so the going one starts from a fully shown square.
    visibilityFade(square)->setCurrentTime(200);
    // Out towards the top, 30 pixels at the end, without fading.
    QVariantAnimation* going = fadeVisibility(square, false, Timing::linear(0.2), Transition::move({0, -30}));
    ASSERT_TRUE(going);
    EXPECT_TRUE(isFadingOut(square));
    // While it goes, the square lets the mouse through; the attribute is cleared again once it is
    // hidden.
    EXPECT_TRUE(square->testAttribute(Qt::WA_TransparentForMouseEvents));
    going->setCurrentTime(100);   // 15 pixels up
    // The square covers y 40 to 59. Moved 15 up, it covers 25 to 44, so y = 28 is red and y = 48
    // is window white.
    EXPECT_EQ(at(50, 28), QColor(Qt::red));
    EXPECT_EQ(at(50, 48), QColor(Qt::white));
    going->setCurrentTime(200);
    EXPECT_TRUE(square->isHidden());
    EXPECT_FALSE(isFadingOut(square));
    EXPECT_FALSE(square->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(FadeVisibilityTest, ATurnedRoundChangeGoesBackFromWhereItWas) {
    // 150 of 200 linear milliseconds gives progress 0.75.
    fadeVisibility(square, true, Timing::linear(0.2))->setCurrentTime(150);
    EXPECT_NEAR(visibilityProgress(square), 0.75, 1e-9);
    QVariantAnimation* back = fadeVisibility(square, false, Timing::linear(0.2));
    ASSERT_TRUE(back);
    // Reversing keeps progress at 0.75 instead of jumping to fully shown, so the going fade runs
    // back from there.
    EXPECT_NEAR(visibilityProgress(square), 0.75, 1e-9);
    back->setCurrentTime(200);
    EXPECT_TRUE(square->isHidden());
}

TEST_F(FadeVisibilityTest, WithMotionOffOrOffScreenTheViewSimplyShowsOrHides) {
    Motion::setAnimationsOff(true);
    EXPECT_FALSE(fadeVisibility(square, true, Timing::linear(0.2)));
    EXPECT_TRUE(square->isVisible());
    Motion::setAnimationsOff(false);
    window.hide();
    EXPECT_FALSE(fadeVisibility(square, false, Timing::linear(0.2)));
    EXPECT_TRUE(square->isHidden());
    // playEntrance also returns null while the window is hidden.
    EXPECT_FALSE(playEntrance(square, Timing::linear(0.2)));
}

// A 60 × 20 block, blue in its top half and red in its bottom half, in a column between two
// fixed lines: what the column does around it shows where the block's room is.
class ColumnTest : public ::testing::Test {
protected:
    // The block's 20-pixel hint is its full room. Its blue top 10 rows and red lower rows show
    // which part of it falls inside a partial room.
    class Block : public QWidget {
    public:
        using QWidget::QWidget;
        QSize sizeHint() const override { return {60, 20}; }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.fillRect(0, 0, width(), 10, Qt::blue);
            p.fillRect(0, 10, width(), height() - 10, Qt::red);
        }
    };

    // The column is above (30), block, below (30), then a stretch. With the block hidden, below
    // sits at y 30; with it shown, below sits at 50.
    void SetUp() override {
        Motion::setAnimationsOff(false);
        window.setAutoFillBackground(true);
        QPalette white = window.palette();
        white.setColor(QPalette::Window, Qt::white);
        window.setPalette(white);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        above = new QWidget;
        above->setFixedHeight(30);
        block = new Block;
        below = new QWidget;
        below->setFixedHeight(30);
        column->addWidget(above);
        column->addWidget(block);
        column->addWidget(below);
        column->addStretch(1);
        block->hide();
        window.resize(100, 120);
        window.show();
        settleLayout();
    }
    void TearDown() override { Motion::setAnimationsOff(false); }

    // Handles pending layout requests without an event loop, so geometry read right after a step
    // is current.
    static void settleLayout() { QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); }
    QColor at(int x, int y) { return window.grab().toImage().pixelColor(x, y); }

    QWidget window;
    QWidget* above = nullptr;
    Block* block = nullptr;
    QWidget* below = nullptr;
};

TEST_F(ColumnTest, ARoomThatFollowsGrowsWithTheComingViewAndShrinksWithTheGoingOne) {
    ASSERT_EQ(below->y(), 30);
    // In from above, 20 pixels of travel, on a linear timing: halfway, the block has 10
    // pixels of room and shows its lower, red half there; nothing of it shows above its room.
    QVariantAnimation* coming =
        fadeVisibility(block, true, Timing::linear(0.2), Transition::move({0, -20}), Room::follows);
    ASSERT_TRUE(coming);
    settleLayout();
    // At time 0 the room is still empty, so below has not moved.
    EXPECT_EQ(below->y(), 30);
    coming->setCurrentTime(100);
    settleLayout();
    // Halfway, the room is 10 of 20 pixels and the content is offset by -10. Only the red lower
    // half lies inside the room at y 30 to 39, and y 25 belongs to the white area above.
    EXPECT_EQ(block->height(), 10);
    EXPECT_EQ(below->y(), 40);
    EXPECT_EQ(at(30, 35), QColor(Qt::red));
    EXPECT_EQ(at(30, 25), QColor(Qt::white));
    coming->setCurrentTime(200);
    settleLayout();
    EXPECT_EQ(below->y(), 50);
    // At the end the room is the full 20 pixels: blue at y 35, red at y 45.
    EXPECT_EQ(at(30, 35), QColor(Qt::blue));
    EXPECT_EQ(at(30, 45), QColor(Qt::red));
    // The height limit used to size the room is lifted at the end, so the layout decides again.
    EXPECT_EQ(block->maximumHeight(), QWIDGETSIZE_MAX);

    // Going, turned round halfway: it comes back from the room it has then.
    QVariantAnimation* going =
        fadeVisibility(block, false, Timing::linear(0.2), Transition::move({0, -20}), Room::follows);
    // 50 ms into a 200 ms going change leaves 0.75 of the room: 15 pixels, so below sits at y 45.
    going->setCurrentTime(50);
    settleLayout();
    EXPECT_EQ(below->y(), 45);
    QVariantAnimation* back =
        fadeVisibility(block, true, Timing::linear(0.2), Transition::move({0, -20}), Room::follows);
    settleLayout();
    // Turning round keeps the 15-pixel room instead of snapping back to full or empty.
    EXPECT_EQ(below->y(), 45);
    back->setCurrentTime(200);
    going = fadeVisibility(block, false, Timing::linear(0.2), Transition::move({0, -20}), Room::follows);
    going->setCurrentTime(200);
    settleLayout();
    EXPECT_TRUE(block->isHidden());
    EXPECT_EQ(below->y(), 30);
    EXPECT_EQ(block->maximumHeight(), QWIDGETSIZE_MAX);
}

TEST_F(ColumnTest, WithMotionOffTheRoomIsMadeAndGivenBackAtOnce) {
    Motion::setAnimationsOff(true);
    // With motion off, no animation is returned and the full room of 20 pixels appears at once:
    // below at y 50.
    EXPECT_FALSE(fadeVisibility(block, true, Timing::linear(0.2), Transition::opacity(), Room::follows));
    settleLayout();
    EXPECT_EQ(below->y(), 50);
    // Height changes follow the same switch and return null.
    EXPECT_FALSE(animateHeight(block, Timing::linear(0.2), [] { return 40; }));
    EXPECT_FALSE(fadeVisibility(block, false, Timing::linear(0.2), Transition::opacity(), Room::follows));
    settleLayout();
    EXPECT_EQ(below->y(), 30);
}

TEST_F(ColumnTest, AHeightChangeMovesWhatLiesBelowAndLetsTheLayoutDecideAtTheEnd) {
    block->show();
    settleLayout();
    ASSERT_EQ(below->y(), 50);
    // From 20 to 40 on a linear timing: halfway the height is 30, so below sits at 30 + 30 = 60.
    QVariantAnimation* change = animateHeight(block, Timing::linear(0.2), [] { return 40; });
    ASSERT_TRUE(change);
    EXPECT_EQ(heightChange(block), change);
    change->setCurrentTime(100);
    settleLayout();
    EXPECT_EQ(below->y(), 60);
    // A new change starts from where this one is.
    change = animateHeight(block, Timing::linear(0.2), [] { return 20; });
    change->setCurrentTime(100);
    settleLayout();
    EXPECT_EQ(below->y(), 55);
    change->setCurrentTime(200);
    settleLayout();
    EXPECT_EQ(below->y(), 50);
    EXPECT_FALSE(heightChange(block));
    // Minimum and maximum heights return to 0 and QWIDGETSIZE_MAX, so nothing set during the
    // change stays pinned.
    EXPECT_EQ(block->minimumHeight(), 0);
    EXPECT_EQ(block->maximumHeight(), QWIDGETSIZE_MAX);
}

}  // namespace
}  // namespace pelmora::platform
