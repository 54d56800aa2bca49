#include <gtest/gtest.h>

#include <QPainterPath>

#include "render/PathElement.h"
#include "render/RoundedRect.h"

namespace pelmora {
namespace {

using platform::Rect;

TEST(OutlinePath, ElementsBecomeTheSamePath) {
    PathElements elements;
    appendRoundedRect(elements, Rect(10, 20, 100, 50), 8);
    elements.push_back(PathElement::moveTo({0, 0}));
    elements.push_back(PathElement::quadCurveTo({5, 10}, {10, 0}));
    elements.push_back(PathElement::close());
    const platform::Path path = makePath(elements);
    ASSERT_EQ(path.elements().size(), elements.size());
    const auto& quad = path.elements()[elements.size() - 2];
    EXPECT_EQ(quad.kind, platform::Path::Element::Kind::quadTo);
    EXPECT_EQ(quad.points[0], (platform::Point{5, 10}));
    EXPECT_EQ(quad.points[1], (platform::Point{10, 0}));
    EXPECT_EQ(path.boundingBox(), Rect(0, 0, 110, 70));
}

TEST(OutlinePath, OverlappingRoundedRectsFillTheirUnion) {
    const RoundedRects rects = {RoundedRect::fitting(Rect(0, 0, 100, 100), 10),
                                RoundedRect::fitting(Rect(50, 50, 100, 100), 10)};
    const QPainterPath painter = makePath(rects).toQPainterPath();
    for (auto p : {QPointF(75, 75), QPointF(25, 25), QPointF(125, 125)})
        EXPECT_TRUE(painter.contains(p)) << p.x() << "," << p.y();
    EXPECT_FALSE(painter.contains(QPointF(125, 25)));
    EXPECT_FALSE(painter.contains(QPointF(1, 1)));  // cut off by the rounded corner
}

}  // namespace
}  // namespace pelmora
