// A widget's old look fading out over its new one: stepped by hand.
#include "platform/ui/CrossFade.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/ui/Motion.h"

namespace pelmora::platform {
namespace {

// A square whose left half is filled with its colour, on a white window; its own window
// colour, green, is never drawn.
class Swatch : public QWidget {
public:
    using QWidget::QWidget;
    // The test swaps this colour to tell the old look from the new one in grabbed pixels.
    QColor color = Qt::red;

protected:
    // Only the left half is filled, so the right half shows whatever, if anything, the fade draws
    // behind the widget.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(0, 0, width() / 2, height(), color); }
};

class CrossFadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The animations switch is global, so every test sets it on here and TearDown sets it
        // back.
        Motion::setAnimationsOff(false);
        window.resize(100, 100);
        window.setAutoFillBackground(true);
        QPalette white = window.palette();
        white.setColor(QPalette::Window, Qt::white);
        window.setPalette(white);
        swatch = new Swatch(&window);
        swatch->setGeometry(20, 20, 60, 60);
        QPalette green = swatch->palette();
        green.setColor(QPalette::Window, Qt::green);
        swatch->setPalette(green);
        window.show();
    }
    void TearDown() override { Motion::setAnimationsOff(false); }

    QColor at(int x, int y) { return window.grab().toImage().pixelColor(x, y); }
    void paint(QColor color) {
        swatch->color = color;
        swatch->update();
    }

    QWidget window;
    Swatch* swatch = nullptr;
};

TEST_F(CrossFadeTest, TheOldLookFadesOutOverTheNewOneWithNothingBehindIt) {
    // The change runs inside the call: the colour is already blue at the next check, while the
    // grabbed pixel is still the old red drawn over it.
    QVariantAnimation* fade = crossFadeChange(swatch, Timing::linear(0.2), [&] { paint(Qt::blue); });
    ASSERT_TRUE(fade);
    EXPECT_EQ(runningCrossFade(swatch), fade);
    EXPECT_EQ(swatch->color, QColor(Qt::blue));
    EXPECT_EQ(at(30, 50), QColor(Qt::red));
    fade->setCurrentTime(100);
    const QColor half = at(30, 50);
    // At 100 of 200 linear milliseconds, red and blue each weigh about half: 128 ± 8.
    EXPECT_NEAR(half.red(), 128, 8);
    EXPECT_NEAR(half.blue(), 128, 8);
    // x = 70 lies in the swatch's unfilled right half. White there, not the swatch's green, shows
    // the fade adds no background.
    EXPECT_EQ(at(70, 50), QColor(Qt::white));
    fade->setCurrentTime(200);
    EXPECT_EQ(at(30, 50), QColor(Qt::blue));
    // At the end the effect is taken off and the fade is no longer reported as running.
    EXPECT_FALSE(swatch->graphicsEffect());
    EXPECT_FALSE(runningCrossFade(swatch));
}

TEST_F(CrossFadeTest, WithMotionOffOrOffScreenTheChangeShowsAtOnce) {
    Motion::setAnimationsOff(true);
    // With motion off the call returns null and applies the change at once. A hidden window gives
    // the same result.
    EXPECT_FALSE(crossFadeChange(swatch, Timing::linear(0.2), [&] { paint(Qt::blue); }));
    EXPECT_EQ(at(30, 50), QColor(Qt::blue));
    Motion::setAnimationsOff(false);
    window.hide();
    EXPECT_FALSE(crossFadeChange(swatch, Timing::linear(0.2), [&] { paint(Qt::green); }));
    EXPECT_EQ(swatch->color, QColor(Qt::green));
    EXPECT_FALSE(swatch->graphicsEffect());
}

}  // namespace
}  // namespace pelmora::platform
