/*
 * Checks that makePath turns a list of rounded rectangles into one path whose subpaths follow the
 * list's order. It also checks that, once converted to a Qt path, two overlapping rectangles fill
 * their shared area too, instead of leaving it as a hole.
 */
#include <gtest/gtest.h>

#include <QPainterPath>

#include "render/RoundedRect.h"

namespace pelmora {
namespace {

using platform::Rect;

TEST(OutlinePath, RoundedRectsBecomeSubpathsInOrder) {
    // A radius of 0 is expected to produce a plain rectangle, which is why the expected path adds
    // the second entry with addRect.
    const RoundedRects rects = {{Rect(10, 20, 100, 50), 8}, {Rect(0, 0, 4, 4), 0}};
    platform::Path expected = platform::Path::roundedRect(Rect(10, 20, 100, 50), 8, 8);
    expected.addRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(makePath(rects), expected);
    // The box runs from the small rect's origin to 10 + 100 by 20 + 50, giving 110 by 70.
    EXPECT_EQ(makePath(rects).boundingBox(), Rect(0, 0, 110, 70));
    EXPECT_TRUE(makePath(RoundedRects{}).isEmpty());
}

TEST(OutlinePath, OverlappingRoundedRectsFillTheirUnion) {
    const RoundedRects rects = {RoundedRect::fitting(Rect(0, 0, 100, 100), 10),
                                RoundedRect::fitting(Rect(50, 50, 100, 100), 10)};
    // Each rectangle is 100 square with radius 10; the second starts at (50, 50), so (75, 75) lies
    // in both.
    const QPainterPath painter = makePath(rects).toQPainterPath();
    for (auto p : {QPointF(75, 75), QPointF(25, 25), QPointF(125, 125)})
        EXPECT_TRUE(painter.contains(p)) << p.x() << "," << p.y();
    // x = 125 is past the first square's right side at 100, and y = 25 is below the second
    // square's bottom at 50, so neither covers it.
    EXPECT_FALSE(painter.contains(QPointF(125, 25)));
    EXPECT_FALSE(painter.contains(QPointF(1, 1)));  // cut off by the rounded corner
}

}  // namespace
}  // namespace pelmora
