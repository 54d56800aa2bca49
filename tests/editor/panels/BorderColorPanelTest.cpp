// The border colour's hold on the colour panel, with a scripted panel standing in.
#include <QColor>
#include <gtest/gtest.h>

#include "editor/panels/BorderColorPanel.h"
#include "platform/desktop/ColorPanel.h"

namespace pelmora {
namespace {

// The bridge is a shared object. SetUp detaches it, clearing whatever another test left, before
// pointing it at this test's scripted panel. TearDown detaches it and clears the panel again.
class BorderColorPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridge().detach();
        bridge().usePanel(&panel);
    }
    void TearDown() override {
        bridge().detach();
        bridge().usePanel(nullptr);
    }
    // Shorthand for the shared bridge.
    static BorderColorPanel& bridge() { return BorderColorPanel::shared(); }

    platform::ScriptedColorPanel panel;
};

// Show sets the panel's colour and brings it up once. Every later pick is converted to a QColor
// and passed to the callback, so {1, 0, 0, 1} arrives as (255, 0, 0).
TEST_F(BorderColorPanelTest, ShowSetsTheColourBringsThePanelForwardAndForwardsEveryPick) {
    std::vector<QColor> seen;
    bridge().show(QColor::fromRgbF(0.2f, 0.4f, 0.6f), [&](const QColor& c) { seen.push_back(c); });
    EXPECT_TRUE(bridge().isDriving());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.showCount(), 1);
    EXPECT_NEAR(panel.color().green, 0.4, 1e-6);
    panel.pick({1, 0, 0, 1});
    panel.pick({0, 1, 0, 1});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], QColor(255, 0, 0));
    EXPECT_EQ(seen[1], QColor(0, 255, 0));
}

// Detaching a bridge that never showed leaves the panel's own handler and visibility alone, and
// hides nothing.
TEST_F(BorderColorPanelTest, DetachWithoutShowLeavesThePanelAsItIs) {
    panel.show();
    panel.setHandler([](const platform::Color&) {});
    bridge().detach();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.hasHandler());
    EXPECT_EQ(panel.hideCount(), 0);
}

// The second show replaces the first callback, so a pick reaches only the newer one. The panel
// still counts two shows.
TEST_F(BorderColorPanelTest, OnlyTheSecondOfTwoShowsReceivesColours) {
    int first = 0;
    int second = 0;
    bridge().show(Qt::white, [&](const QColor&) { ++first; });
    bridge().show(Qt::black, [&](const QColor&) { ++second; });
    panel.pick({0.5, 0.5, 0.5, 1});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(panel.showCount(), 2);
}

// After a show, detach clears the bridge's callback and the panel's handler, and hides the panel
// exactly once.
TEST_F(BorderColorPanelTest, DetachReleasesAndHidesTheDrivenPanel) {
    bridge().show(Qt::white, [](const QColor&) {});
    bridge().detach();
    EXPECT_FALSE(bridge().isDriving());
    EXPECT_FALSE(bridge().hasCallback());
    EXPECT_FALSE(panel.hasHandler());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.hideCount(), 1);
}

// The hand-closed panel already has one hide. Detach still removes the handler but does not hide
// again, so the count stays at 1.
TEST_F(BorderColorPanelTest, DetachAfterTheUserClosedThePanelHidesNothing) {
    bridge().show(Qt::white, [](const QColor&) {});
    panel.hide();   // closed by hand: still driven
    EXPECT_TRUE(bridge().isDriving());
    bridge().detach();
    EXPECT_FALSE(panel.hasHandler());
    EXPECT_EQ(panel.hideCount(), 1);
}

// The panel is reopened by hand after detach; its picks no longer reach the old callback.
TEST_F(BorderColorPanelTest, ColoursPickedAfterDetachReachNoCallback) {
    int calls = 0;
    bridge().show(Qt::white, [&](const QColor&) { ++calls; });
    bridge().detach();
    panel.show();
    panel.pick({0.1, 0.2, 0.3, 1});
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace pelmora
