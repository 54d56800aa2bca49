// Views coming and going with a transition, drawn as they go: stepped by hand.
#include "platform/ui/FadeVisibility.h"

#include <QPainter>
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

    QColor at(int x, int y) { return window.grab().toImage().pixelColor(x, y); }

    QWidget window;
    Square* square = nullptr;
};

TEST_F(FadeVisibilityTest, AComingViewIsShownAtOnceAndDrawnFadingIn) {
    QVariantAnimation* fade = fadeVisibility(square, true, Timing::linear(0.2));
    ASSERT_TRUE(fade);
    EXPECT_TRUE(square->isVisible());
    EXPECT_EQ(at(50, 50), QColor(Qt::white));
    fade->setCurrentTime(100);
    const QColor half = at(50, 50);
    EXPECT_NEAR(half.green(), 128, 8);   // red at half over white
    EXPECT_EQ(half.red(), 255);
    fade->setCurrentTime(200);
    EXPECT_EQ(at(50, 50), QColor(Qt::red));
    EXPECT_FALSE(square->graphicsEffect());
}

TEST_F(FadeVisibilityTest, AGoingViewIsDrawnMovingAwayAndHiddenAtTheEnd) {
    fadeVisibility(square, true, Timing::linear(0.2));
    visibilityFade(square)->setCurrentTime(200);
    // Out towards the top, 30 pixels at the end, without fading.
    QVariantAnimation* going = fadeVisibility(square, false, Timing::linear(0.2), Transition::move({0, -30}));
    ASSERT_TRUE(going);
    EXPECT_TRUE(isFadingOut(square));
    EXPECT_TRUE(square->testAttribute(Qt::WA_TransparentForMouseEvents));
    going->setCurrentTime(100);   // 15 pixels up
    EXPECT_EQ(at(50, 28), QColor(Qt::red));
    EXPECT_EQ(at(50, 48), QColor(Qt::white));
    going->setCurrentTime(200);
    EXPECT_TRUE(square->isHidden());
    EXPECT_FALSE(isFadingOut(square));
    EXPECT_FALSE(square->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(FadeVisibilityTest, ATurnedRoundChangeGoesBackFromWhereItWas) {
    fadeVisibility(square, true, Timing::linear(0.2))->setCurrentTime(150);
    EXPECT_NEAR(visibilityProgress(square), 0.75, 1e-9);
    QVariantAnimation* back = fadeVisibility(square, false, Timing::linear(0.2));
    ASSERT_TRUE(back);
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
    EXPECT_FALSE(playEntrance(square, Timing::linear(0.2)));
}

}  // namespace
}  // namespace pelmora::platform
