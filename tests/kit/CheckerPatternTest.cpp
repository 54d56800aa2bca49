/*
 * Tests CheckerPattern::paint with a fixed square side and with squares a third of the height
 * tall. It checks that the top-left square is light and that a side that is not positive falls
 * back to the light colour alone. It also checks that ChoiceOutline draws its stroke inside the
 * given rect.
 */
#include "kit/CheckerPattern.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "kit/ChoiceOutline.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {
namespace {

using platform::ViewPalette;

TEST(CheckerPatternTest, ElevenPixelSquaresStartLightAtTheTopLeft) {
    QImage image(33, 22, QImage::Format_ARGB32);
    QPainter p(&image);
    CheckerPattern::paint(p, image.size(), CheckerPattern::Square::points(11), Qt::white, Qt::black);
    p.end();
    // Samples are taken at each square's middle, 5 px in. With 11 px squares, (11,0) is the second
    // column and so dark, while (11,11) is diagonal to the origin and light.
    const QPoint dark[] = {{11, 0}, {0, 11}, {22, 11}};
    const QPoint light[] = {{0, 0}, {22, 0}, {11, 11}};
    for (QPoint d : dark) EXPECT_EQ(image.pixel(d + QPoint(5, 5)), qRgb(0, 0, 0));
    for (QPoint l : light) EXPECT_EQ(image.pixel(l + QPoint(5, 5)), qRgb(255, 255, 255));
}

TEST(CheckerPatternTest, AThirdOfTheHeightGivesThreeRows) {
    QImage image(40, 30, QImage::Format_ARGB32);
    QPainter p(&image);
    CheckerPattern::paint(p, image.size(), CheckerPattern::Square::thirdOfHeight(), Qt::white, Qt::black);
    p.end();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            // On a 30 px tall image each square is 10 px, so 40 px across gives 4 columns. An odd
            // (r+c) means dark.
            EXPECT_EQ(image.pixel(c * 10 + 5, r * 10 + 5), (r + c) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
}

TEST(CheckerPatternTest, ASideThatIsNotPositivePaintsOnlyTheLightColour) {
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter p(&image);
    CheckerPattern::paint(p, image.size(), CheckerPattern::Square::points(0), Qt::white, Qt::black);
    // Both a zero point side and a zero height, whose third is 0, must take the light-only path.
    CheckerPattern::paint(p, QSizeF(10, 0), CheckerPattern::Square::thirdOfHeight(), Qt::white, Qt::black);
    p.end();
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(ChoiceOutlineTest, TheOutlineLiesWhollyInsideTheChoice) {
    const ViewPalette colors = ViewPalette::from(platform::lightViewPalette());
    for (bool chosen : {true, false}) {
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        ChoiceOutline{chosen, 0, 1.0}.paint(p, QRectF(2, 2, 20, 20), colors);
        p.end();
        const QColor expected = chosen ? colors.accent : colors.primary;
        // x=1 lies outside the rect and stays clear; x=2 carries the outline colour. x=3 is
        // painted only when chosen, and x=4 is clear. So the chosen outline is two pixels wide,
        // the unchosen one pixel, and both stay inside the rect.
        EXPECT_EQ(qAlpha(image.pixel(1, 12)), 0) << chosen;
        EXPECT_EQ(QColor(image.pixel(2, 12)).rgb(), expected.rgb()) << chosen;
        EXPECT_EQ(qAlpha(image.pixel(3, 12)) > 0, chosen) << chosen;
        EXPECT_EQ(qAlpha(image.pixel(4, 12)), 0) << chosen;
    }
}

}  // namespace
}  // namespace pelmora
