#include "platform/ui/Popover.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

const QRect screen(0, 0, 1200, 800);

struct BoundPopover {
    Popover popover;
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
    EXPECT_EQ(QRectF(bound.popover.content()->geometry()), bound.popover.bodyRect());
    EXPECT_EQ(bound.popover.bodyRect().size(), QSizeF(200, 80));
}

struct FlipCase {
    QRect anchor;
    ArrowEdge preferred;
    ArrowEdge used;
};

TEST(Popover, UsesTheOppositeEdgeWhenThePreferredOneHasNoRoom) {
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
    const QRect anchor(1160, 300, 30, 20);
    bound.popover.presentAt(anchor, ArrowEdge::bottom, screen);
    const QRectF body = bound.popover.bodyRect().translated(bound.popover.pos());
    EXPECT_LE(body.right(), screen.right() + 1);
    const QPointF tip = bound.popover.arrowTip() + bound.popover.pos();
    // The arrow leans towards the anchor as far as the rounded corner lets it.
    EXPECT_GT(tip.x(), body.center().x());
    EXPECT_NEAR(tip.y(), anchor.bottom() + 1, 1);
}

}  // namespace
}  // namespace pelmora::platform
