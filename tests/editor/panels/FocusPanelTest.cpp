// The focus panel: switch, shapes, strength menu and slider, and the hint.
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/panels/FocusPanel.h"
#include "editor/panels/MiniSwitch.h"
#include "editor/panels/PanelTestSupport.h"
#include "editor/panels/ThinSlider.h"

namespace pelmora {
namespace {

using Shape = FocusSettings::Shape;

class FocusPanelTest : public testing::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        loadFlatShot();
    }
    // Clicks at the widget's centre so the press lands inside it.
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // Returns the checked state of each strength action in menu order: Soft, Medium, Strong.
    std::vector<bool> ticks(const FocusPanel& panel) const {
        std::vector<bool> on;
        for (QAction* a : panel.strengthMenu()->actions()) on.push_back(a->isChecked());
        return on;
    }
};

TEST_F(FocusPanelTest, TheStrengthTextNamesTheLevelWithinATolerance) {
    // A strength within a small tolerance of a level keeps that level's name: 0.6005 reads
    // "Medium", but 0.61 reads "Custom". Zero and negative strengths both read "Off".
    const std::pair<double, const char*> cases[] = {{0.6, "Medium"}, {0.6005, "Medium"}, {0.61, "Custom"},
                                                    {0, "Off"},      {-1, "Off"},        {0.35, "Soft"},
                                                    {0.9, "Strong"}};
    for (const auto& [strength, text] : cases) {
        FocusSettings focus = FocusSettings::off();
        focus.strength = strength;
        EXPECT_EQ(FocusPanel::strengthText(focus), QString(text)) << strength;
    }
}

TEST_F(FocusPanelTest, TheMenuTicksTheCurrentLevelOnly) {
    FocusPanel panel(*model, ToolPanelDensity::full);
    const std::pair<double, std::vector<bool>> cases[] = {
        {0.6, {false, true, false}}, {0.61, {false, false, false}}, {0, {false, false, false}}, {0.35, {true, false, false}}};
    for (const auto& [strength, expected] : cases) {
        setFocus({strength, 0.5, 0.5, 0.3, 0.3, Shape::rectangle});
        EXPECT_EQ(ticks(panel), expected) << strength;
        EXPECT_EQ(panel.strengthButton()->strengthText(), FocusPanel::strengthText(model->settings().focus));
    }
}

TEST_F(FocusPanelTest, TurningTheSwitchOnOverTheUntouchedAreaArmsDrawing) {
    setFocus(FocusSettings::off());
    FocusPanel panel(*model, ToolPanelDensity::full);
    panel.show();
    click(panel.focusSwitch());
    EXPECT_TRUE(model->isFocusArmed());
    // Arming starts drawing without changing the strength, which stays at 0.
    EXPECT_EQ(model->settings().focus.strength, 0);
    EXPECT_TRUE(panel.focusSwitch()->isOn());
    EXPECT_EQ(panel.focusSwitch()->toolTip(), "Drag on the picture to draw the sharp area");
    EXPECT_EQ(panel.hintText(), "Drag to draw the area");

    // A level chosen while armed turns the focus on; the hint follows the armed state alone.
    panel.strengthMenu()->actions()[2]->trigger();
    EXPECT_DOUBLE_EQ(model->settings().focus.strength, 0.9);
    EXPECT_EQ(panel.hintText(), "Drag to draw the area");
}

TEST_F(FocusPanelTest, TurningTheSwitchOnOverAKeptAreaGivesMediumAndOffKeepsTheArea) {
    setFocus({0, 0.3, 0.4, 0.2, 0.2, Shape::rectangle});
    FocusPanel panel(*model, ToolPanelDensity::full);
    panel.show();
    EXPECT_EQ(panel.focusSwitch()->toolTip(), "Turn focus on");
    click(panel.focusSwitch());
    // Switching on over an area that already has a size restores Medium, 0.6, rather than arming.
    EXPECT_DOUBLE_EQ(model->settings().focus.strength, 0.6);
    EXPECT_EQ(panel.hintText(), "Scroll to resize");
    EXPECT_EQ(panel.focusSwitch()->toolTip(), "Turn focus off \u2014 the whole shot sharp, the area kept");

    click(panel.focusSwitch());
    // Switching off sets only the strength to 0. The position, and with it the area, stays.
    EXPECT_EQ(model->settings().focus.strength, 0);
    EXPECT_EQ(model->settings().focus.x, 0.3);
    EXPECT_FALSE(panel.focusSwitch()->isOn());
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, "Sharp");
}

TEST_F(FocusPanelTest, TheShapeButtonsShowAndChooseTheShape) {
    setFocus({0.6, 0.5, 0.5, 0.3, 0.3, Shape::rectangle});
    FocusPanel panel(*model, ToolPanelDensity::full);
    panel.show();
    EXPECT_TRUE(panel.rectangleButton()->isOn());
    const std::size_t steps = model->undoStack().size();
    click(panel.rectangleButton());
    // Clicking the shape already in use adds no undo step.
    EXPECT_EQ(model->undoStack().size(), steps) << "the shape in use changes nothing";
    click(panel.circleButton());
    EXPECT_EQ(model->settings().focus.shape, Shape::circle);
    EXPECT_TRUE(panel.circleButton()->isOn());
    EXPECT_FALSE(panel.rectangleButton()->isOn());
}

TEST_F(FocusPanelTest, TheSliderWritesTheStrengthAndAtZeroTurnsTheFocusOff) {
    setFocus({0.6, 0.5, 0.5, 0.3, 0.3, Shape::rectangle});
    FocusPanel panel(*model, ToolPanelDensity::full);
    // adjustSize gives the slider a real width, so the press positions map to values.
    panel.adjustSize();
    panel.show();
    ThinSlider* slider = panel.slider();
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    // The press alone writes the value under the pointer, three quarters along the track, before
    // any release.
    EXPECT_NEAR(model->settings().focus.strength, slider->valueAt(QPointF(slider->width() * 3 / 4, 0)), 1e-9);
    EXPECT_EQ(panel.strengthButton()->strengthText(), "Custom");
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));

    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(0, slider->height() / 2));
    // A press at the track's left end gives 0, which turns the focus off and flips the switch.
    EXPECT_EQ(model->settings().focus.strength, 0);
    EXPECT_EQ(panel.strengthButton()->strengthText(), "Off");
    EXPECT_FALSE(panel.focusSwitch()->isOn());
    EXPECT_EQ(model->settings().focus.width, 0.3) << "the area is kept";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(0, slider->height() / 2));
}

TEST_F(FocusPanelTest, TheSliderIsNarrowerOnlyAtTheMinimalDensity) {
    for (const auto& [density, width] : {std::pair{ToolPanelDensity::full, 84}, {ToolPanelDensity::compact, 84},
                                         {ToolPanelDensity::minimal, 64}}) {
        FocusPanel panel(*model, density);
        // Full and compact both give an 84-wide slider. Only minimal shrinks it, to 64.
        EXPECT_EQ(panel.slider()->sizeHint().width(), width);
    }
}

TEST_F(FocusPanelTest, TheStrengthMenuOffersTheThreeLevels) {
    FocusPanel panel(*model, ToolPanelDensity::full);
    QStringList rows;
    for (QAction* a : panel.strengthMenu()->actions()) rows << a->text();
    EXPECT_EQ(rows, QStringList({"Soft", "Medium", "Strong"}));
    EXPECT_EQ(panel.strengthButton()->toolTip(), "Soft, Medium or Strong \u2014 or anything between with the slider");
}

}  // namespace
}  // namespace pelmora
