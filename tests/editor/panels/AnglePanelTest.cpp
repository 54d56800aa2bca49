// The angle panel: preset chips, the turn button, the mode switch, the read-out and its hint.
#include <QTest>
#include <gtest/gtest.h>

#include "editor/panels/AnglePanel.h"
#include "editor/panels/PanelTestSupport.h"
#include "editor/panels/HintLine.h"
#include "kit/BarButton.h"
#include "kit/PillGroup.h"
#include "look/AnglePreset.h"

namespace pelmora {
namespace {

// Each test starts with a shot loaded into the model that PanelTest supplies.
class AnglePanelTest : public testing::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        loadShot();
    }
    // Clicks the widget's centre with the left button.
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // Collects each chip's on state in bar order, so a test can compare the whole bar in one
    // expectation.
    static std::vector<bool> chipStates(const AnglePanel& panel) {
        std::vector<bool> on;
        for (BarButton* chip : panel.chips()) on.push_back(chip->isOn());
        return on;
    }
};

// There are six chips in preset-table order. Chip 2's tooltip is its preset's blurb, the first
// chip is accented, and the turn button has its own tooltip.
TEST_F(AnglePanelTest, ShowsTheSixPresetsInTableOrderWithTheirBlurbs) {
    AnglePanel panel(*model, ToolPanelDensity::full);
    ASSERT_EQ(panel.chips().size(), 6u);
    QStringList names;
    for (BarButton* chip : panel.chips()) names << chip->text();
    EXPECT_EQ(names, QStringList({"Flat", "Three-quarter", "Lean back", "Close turn", "Gentle turn", "Soft left"}));
    EXPECT_EQ(panel.chips()[2]->toolTip().toStdString(), AnglePreset::all()[2].blurb());
    EXPECT_TRUE(panel.chips()[0]->accented());
    EXPECT_EQ(panel.turnButton()->toolTip(), "Turn the other way");
}

// The first click on chip 1 pins the angle and applies preset 1, with only that chip on. A second
// click on the same chip unpins it, and every chip goes off.
TEST_F(AnglePanelTest, AChipClickPinsItsPresetAndShowsItChosenAndASecondClickLetsTheLookDecide) {
    AnglePanel panel(*model, ToolPanelDensity::full);
    panel.show();
    click(panel.chips()[1]);
    EXPECT_TRUE(model->anglePinned());
    EXPECT_TRUE(model->isAnglePresetApplied(1));
    EXPECT_EQ(chipStates(panel), std::vector<bool>({false, true, false, false, false, false}));

    click(panel.chips()[1]);
    EXPECT_FALSE(model->anglePinned());
    EXPECT_EQ(chipStates(panel), std::vector<bool>(6, false));
}

// The tilt and preset index both match preset 0, yet no chip is on. Chip state follows pinning,
// not equal values.
TEST_F(AnglePanelTest, NoChipIsOnWhileTheAngleIsNotPinnedEvenOnAPresetsTilt) {
    auto settings = model->settings();
    settings.tilt = AnglePreset::all()[0].tilt;
    model->setSettings(settings);
    model->setAnglePresetIndex(0);
    AnglePanel panel(*model, ToolPanelDensity::full);
    EXPECT_EQ(chipStates(panel), std::vector<bool>(6, false));
}

// Turning mirrors the angles but leaves the pinned preset chip on.
TEST_F(AnglePanelTest, TheTurnButtonMirrorsTheAnglesAndKeepsThePinnedChipOn) {
    AnglePanel panel(*model, ToolPanelDensity::full);
    panel.show();
    click(panel.chips()[1]);
    click(panel.turnButton());
    EXPECT_TRUE(model->anglesMirrored());
    EXPECT_TRUE(panel.chips()[1]->isOn());
}

// Option 0 is chosen at the start. Clicking option 1's rect sets the model's mode to manual and
// the switch shows option 1. The switch is at least 124 px wide.
TEST_F(AnglePanelTest, TheModeSwitchSetsTheAngleModeAndFollowsIt) {
    AnglePanel panel(*model, ToolPanelDensity::full);
    panel.show();
    PillGroup* modes = panel.modeSwitch();
    EXPECT_EQ(modes->chosenOption(), 0);
    QTest::mouseClick(modes, Qt::LeftButton, {}, modes->optionRect(1).center().toPoint());
    EXPECT_EQ(model->mode(), AngleMode::manual);
    EXPECT_EQ(modes->chosenOption(), 1);
    EXPECT_GE(modes->width(), 124);
}

TEST_F(AnglePanelTest, ReadOutValuesAlwaysShowTheirSignAndOneDecimal) {
    // Zero gets a plus sign. The 2.25 case expects "+2.2", not "+2.3", at one decimal place.
    const std::pair<double, const char*> cases[] = {
        {0, "+0.0\u00b0"}, {-8, "-8.0\u00b0"}, {19, "+19.0\u00b0"}, {-45, "-45.0\u00b0"}, {2.25, "+2.2\u00b0"}};
    for (const auto& [degrees, text] : cases) EXPECT_EQ(AngleReadout::valueText(degrees), QString(text)) << degrees;
}

// Only the first three tilt components are shown; the fourth (2.2) has no text. The size hint
// stays the same whatever the values, which for this tilt include the widest text, "-45.0°".
TEST_F(AnglePanelTest, TheReadOutFollowsTheTiltAtAFixedSize) {
    AnglePanel panel(*model, ToolPanelDensity::full);
    AngleReadout* readout = panel.readout();
    const QSize size = readout->sizeHint();
    auto settings = model->settings();
    settings.tilt = {-45, 12.5, -7, 2.2};
    model->setSettings(settings);
    EXPECT_EQ(readout->texts(), (std::array<QString, 3>{"-45.0\u00b0", "+12.5\u00b0", "-7.0\u00b0"}));
    EXPECT_EQ(readout->sizeHint(), size);
    // Three columns of 62 px plus two 14 px gaps: 186 + 28 = 214.
    EXPECT_EQ(size.width(), 3 * 62 + 2 * 14);
}

TEST_F(AnglePanelTest, WhileTiltingByHandTheHintOffersKeepOrDiscardAtEveryDensity) {
    // A fresh panel is built at each density, so each one is checked from construction.
    for (const auto density : {ToolPanelDensity::full, ToolPanelDensity::compact, ToolPanelDensity::minimal}) {
        // The previous pass left engaged on, so it is reset before the next panel is built.
        model->setIsEngaged(false);
        AnglePanel panel(*model, density);
        panel.show();
        EXPECT_TRUE(panel.hintLine()->isVisible());
        EXPECT_FALSE(panel.engagedHint()->isVisible());
        // Flipping engaged while the panel is shown swaps which hint is visible, with no rebuild.
        model->setIsEngaged(true);
        EXPECT_FALSE(panel.hintLine()->isVisible());
        EXPECT_TRUE(panel.engagedHint()->isVisible());
    }
}

// Compact keeps two parts, the second being "next angle". Minimal has an empty run. Full opens
// with "Click to tilt by hand".
TEST_F(AnglePanelTest, TheHintLineShrinksWithTheDensity) {
    AnglePanel compact(*model, ToolPanelDensity::compact);
    const auto& parts = compact.hintLine()->run().parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].text, "next angle");
    AnglePanel minimal(*model, ToolPanelDensity::minimal);
    EXPECT_TRUE(minimal.hintLine()->run().isEmpty());
    AnglePanel full(*model, ToolPanelDensity::full);
    EXPECT_EQ(full.hintLine()->run().parts().front().text, "Click to tilt by hand");
}

}  // namespace
}  // namespace pelmora
