// The tool panel host: one card whatever the tool, and the first density whose ideal width
// fits the width the bar offers.
#include <gtest/gtest.h>
#include <QCoreApplication>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/panels/AdjustPanel.h"
#include "editor/panels/ToolPanel.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "support/ViewPictures.h"

namespace pelmora::testing {
namespace {

using Density = ToolPanelDensity;
using testing_support::Appearance;
using testing_support::drawView;

class ToolPanelTest : public EditorModelTest {};

TEST_F(ToolPanelTest, TheFirstDensityThatFitsIsShownAndTheLeastDetailedWhenNoneDoes) {
    for (const EditorTool tool : {EditorTool::look, EditorTool::angle, EditorTool::focus, EditorTool::color}) {
        ToolPanel panel(*model, tool);
        const auto sizes = panel.candidateSizes();
        ASSERT_EQ(sizes.size(), 3u);
        const int full = sizes[0].width();
        const int compact = sizes[1].width();
        const int minimal = sizes[2].width();
        struct Case {
            int offered;
            Density density;
        };
        // Real panels can have two forms of one width; the first form that fits wins.
        const auto firstFit = [&](int offered) {
            if (full <= offered) return Density::full;
            if (compact <= offered) return Density::compact;
            return Density::minimal;
        };
        for (const int offered : {5000, full, full - 1, compact, compact - 1, minimal, minimal - 1, 10}) {
            const Case c{offered, firstFit(offered)};
            panel.setOfferedWidth(c.offered);
            EXPECT_EQ(panel.density(), c.density) << c.offered;
            // At its ideal size, even when that overflows.
            EXPECT_EQ(panel.sizeHint(), sizes[size_t(c.density)]) << c.offered;
        }
    }
}

TEST_F(ToolPanelTest, FrameAndAdjustFitThemselvesInOneCard) {
    for (const EditorTool tool : {EditorTool::frame, EditorTool::adjust}) {
        ToolPanel panel(*model, tool);
        EXPECT_EQ(panel.candidateSizes().size(), 1u);
        panel.setOfferedWidth(10);
        EXPECT_FALSE(panel.density());
        EXPECT_TRUE(panel.content());
    }
}

TEST_F(ToolPanelTest, TheAdjustCardTakesTheWidestSizeOfItsTilesThatTheOfferedWidthHolds) {
    ToolPanel panel(*model, EditorTool::adjust);
    panel.show();
    auto* adjust = qobject_cast<AdjustPanel*>(panel.content());
    ASSERT_TRUE(adjust);
    const int padding = 28;
    struct Case {
        int offered;
        int variant;
    };
    // The three tile sizes are 701, 603 and 521 wide; the smallest stands when none fits.
    for (const Case c : {Case{800, 0}, Case{701 + padding, 0}, Case{696, 1}, Case{603 + padding, 1},
                         Case{600, 2}, Case{300, 2}}) {
        panel.setOfferedWidth(c.offered);
        panel.resize(panel.sizeHint());
        QCoreApplication::sendPostedEvents();   // the row lays out its panel at the new width
        EXPECT_EQ(adjust->variant(), c.variant) << c.offered;
        const int widths[] = {701, 603, 521};
        EXPECT_EQ(panel.sizeHint().width(), widths[c.variant] + padding) << c.offered;
    }
}

TEST_F(ToolPanelTest, TheCardPadsItsContentTheSameForEveryTool) {
    ToolPanel panel(*model, EditorTool::look);
    for (const EditorTool tool : allEditorTools) {
        panel.setTool(tool);
        QWidget* content = panel.content();
        ASSERT_TRUE(content);
        const QRect inCard(content->mapTo(&panel, QPoint(0, 0)), content->size());
        EXPECT_EQ(inCard.topLeft(), QPoint(14, 11));
        EXPECT_EQ(panel.sizeHint(), content->sizeHint() + QSize(28, 22));
        EXPECT_EQ(panel.tool(), tool);
    }
}

TEST_F(ToolPanelTest, TheCardIsRoundedMaterialWithAFaintBorderInside) {
    ToolPanel panel(*model, EditorTool::color);
    panel.resize(panel.sizeHint());
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QPalette qt = appearance == Appearance::light ? platform::lightViewPalette() : platform::darkViewPalette();
        const auto colors = platform::ViewPalette::from(qt);
        const QImage picture = drawView(panel, 1, appearance);
        // The corner pixel lies outside the 11-pixel rounding: the window shows.
        EXPECT_EQ(picture.pixelColor(0, 0).rgb(), colors.windowBackground.rgb());
        // The border runs along the edge, inside it; within the card there is only material.
        EXPECT_NE(picture.pixelColor(panel.width() / 2, 0).rgb(), colors.windowBackground.rgb());
        EXPECT_NE(picture.pixelColor(0, panel.height() / 2).rgb(), colors.windowBackground.rgb());
        EXPECT_EQ(picture.pixelColor(panel.width() / 2, 2).rgb(), picture.pixelColor(panel.width() / 2, 10).rgb());
    }
}

}  // namespace
}  // namespace pelmora::testing
