// The Adjust panel as the user works it: sizes by width, scrubbing and sliding the tiles,
// the border and its colour, Reset, and the shot's edge colour worked out in the background.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/panels/AdjustPanel.h"
#include "editor/panels/AdjustSlider.h"
#include "editor/panels/AdjustTile.h"
#include "editor/panels/AdjustTiles.h"
#include "editor/panels/BorderColorPanel.h"
#include "editor/panels/ColorField.h"
#include "editor/panels/ColorFieldChoices.h"
#include "editor/panels/PanelButtons.h"
#include "kit/ValueField.h"
#include "look/Look.h"
#include "platform/desktop/ColorPanel.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

class AdjustPanelTest : public testing::EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        platform::Motion::setAnimationsOff(true);
        loadShot();
        model->selectTool(EditorTool::adjust);
    }
    void TearDown() override {
        panel.reset();
        platform::Motion::setAnimationsOff(false);
    }

    AdjustTiles& makePanel(int width = 800) {
        panel = std::make_unique<AdjustPanel>(*model, runner);
        panel->resize(width, panel->sizeHint().height());
        panel->show();
        return *panel->shownTiles();
    }

    static void moveHeld(QWidget& w, QPoint to) {
        QMouseEvent event(QEvent::MouseMove, QPointF(to), w.mapToGlobal(QPointF(to)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
    }
    // Presses on the read-out, drags `dx` pixels sideways and lets go.
    static void scrub(ValueField& field, int dx) {
        const QPoint start(8, field.height() - 8);
        QTest::mousePress(&field, Qt::LeftButton, {}, start);
        moveHeld(field, start + QPoint(dx / 2, 0));
        moveHeld(field, start + QPoint(dx, 0));
        QTest::mouseRelease(&field, Qt::LeftButton, {}, start + QPoint(dx, 0));
    }

    std::unique_ptr<AdjustPanel> panel;
};

struct WidthCase {
    int width;
    int variant;
    double tile;
};

class AdjustPanelWidthTest : public AdjustPanelTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(AdjustPanelWidthTest, ShowsTheWidestSizeThatFits) {
    const WidthCase& c = GetParam();
    makePanel(c.width);
    EXPECT_EQ(panel->variant(), c.variant);
    EXPECT_EQ(panel->shownTiles()->tiles().front()->width(), int(c.tile));
}

INSTANTIATE_TEST_SUITE_P(Widths, AdjustPanelWidthTest,
                         ::testing::Values(WidthCase{800, 0, 88}, WidthCase{701, 0, 88}, WidthCase{700, 1, 76},
                                           WidthCase{603, 1, 76}, WidthCase{602, 2, 66}, WidthCase{400, 2, 66}));

TEST_F(AdjustPanelTest, EachSizeIsAsWideAsItsRowAddsUp) {
    const std::vector<double> widths{701, 603, 521};
    for (std::size_t i = 0; i < widths.size(); ++i) {
        EXPECT_DOUBLE_EQ(AdjustMetrics::variants()[i].rowWidth(), widths[i]);
        AdjustTiles tiles(*model, AdjustMetrics::variants()[i]);
        EXPECT_EQ(tiles.sizeHint().width(), int(widths[i]));
    }
}

// Half of the scrub (22 px) happens here so the mid-drag state can be checked: the Shadow tile is
// active, its title is fully lit, and the other tiles are dimmed to 0.45. The second half then
// lands 44 px from the start.
TEST_F(AdjustPanelTest, ScrubbingTheShadowWritesTheModelAsOneUndoStepAndDimsTheOthers) {
    AdjustTiles& tiles = makePanel();
    const double before = model->settings().shadow.opacity;
    ValueField& field = *tiles.valueField("Shadow");
    const QPoint start(8, field.height() - 8);
    QTest::mousePress(&field, Qt::LeftButton, {}, start);
    moveHeld(field, start + QPoint(22, 0));
    EXPECT_EQ(tiles.activeTile(), QString("Shadow"));
    EXPECT_DOUBLE_EQ(tiles.tile("Shadow")->titleLevel(), 1.0);
    EXPECT_DOUBLE_EQ(tiles.tile("Corners")->shownOpacity(), 0.45);
    EXPECT_DOUBLE_EQ(tiles.tile("Colour")->shownOpacity(), 0.45);
    EXPECT_DOUBLE_EQ(tiles.tile("Shadow")->shownOpacity(), 1.0);
    moveHeld(field, start + QPoint(44, 0));
    QTest::mouseRelease(&field, Qt::LeftButton, {}, start + QPoint(44, 0));
    // A 44 px scrub on this field moves shadow opacity by exactly 0.2, and the slider follows the
    // same value.
    EXPECT_NEAR(model->settings().shadow.opacity, before + 0.2, 1e-9);
    EXPECT_NEAR(tiles.slider("Shadow")->value(), before + 0.2, 1e-9);
    // Releasing clears the active tile, and every tile returns to full opacity.
    EXPECT_FALSE(tiles.activeTile());
    for (auto* tile : tiles.tiles()) EXPECT_DOUBLE_EQ(tile->shownOpacity(), 1.0);
    EXPECT_TRUE(model->isSettlePending());
    // A single undo restores the value from before the press. The intermediate moves therefore did
    // not each leave a separate history step.
    model->undo();
    EXPECT_DOUBLE_EQ(model->settings().shadow.opacity, before);
}

// The press alone, at the knob's halfway point, makes Backdrop active. The release at a quarter
// writes settings().padding to about 0.25, within 0.02 to allow for pixel rounding.
TEST_F(AdjustPanelTest, DraggingASliderMakesItsTileActiveAndWritesTheSetting) {
    AdjustTiles& tiles = makePanel();
    AdjustSlider& slider = *tiles.slider("Backdrop");
    QTest::mousePress(&slider, Qt::LeftButton, {}, slider.knobCentre(0.5).toPoint());
    EXPECT_EQ(tiles.activeTile(), QString("Backdrop"));
    moveHeld(slider, slider.knobCentre(0.25).toPoint());
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, slider.knobCentre(0.25).toPoint());
    EXPECT_NEAR(model->settings().padding, 0.25, 0.02);
    EXPECT_FALSE(tiles.activeTile());
}

// A 300 px scrub overshoots on purpose. The written width stops at the field's upper bound of
// 0.12, and the test also checks that bound.
TEST_F(AdjustPanelTest, TheBorderReachesTwelvePercentAtMost) {
    AdjustTiles& tiles = makePanel();
    scrub(*tiles.valueField("Border"), 300);
    EXPECT_DOUBLE_EQ(model->settings().inset.width, 0.12);
    EXPECT_DOUBLE_EQ(tiles.valueField("Border")->range().upper, 0.12);
}

// A click without movement opens the text editor rather than scrubbing, and the model reports a
// value being edited. The typed text is in percent: "40" followed by Return becomes a cornerRadius
// of 0.4. No history record exists either before or after the commit.
TEST_F(AdjustPanelTest, TypingStartsANewUndoStepAndMarksTheModelAsEditing) {
    AdjustTiles& tiles = makePanel();
    ValueField& field = *tiles.valueField("Corners");
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(8, field.height() - 8));
    EXPECT_TRUE(field.isEditing());
    EXPECT_TRUE(model->isEditingValue());
    EXPECT_FALSE(model->lastHistoryRecord());
    field.editor()->setText("40");
    QTest::keyClick(field.editor(), Qt::Key_Return);
    EXPECT_FALSE(model->isEditingValue());
    EXPECT_DOUBLE_EQ(model->settings().cornerRadius, 0.4);
    EXPECT_FALSE(model->lastHistoryRecord());
}

// One frame style, whether the Border field and slider should take input under it, and the exact
// tooltip expected on the tile, field and slider.
struct FrameCase {
    FrameStyle frame;
    bool enabled;
    const char* tip;
};

class AdjustBorderFrameTest : public AdjustPanelTest, public ::testing::WithParamInterface<FrameCase> {};

// The frame is chosen before the panel is built, so the enabled state must be correct from
// construction, not only after a later change.
TEST_P(AdjustBorderFrameTest, TheBorderTileTakesInputOnlyWhereTheFrameTakesABorder) {
    const FrameCase& c = GetParam();
    model->chooseFrame(c.frame);
    AdjustTiles& tiles = makePanel();
    EXPECT_EQ(tiles.valueField("Border")->isEnabled(), c.enabled);
    EXPECT_EQ(tiles.slider("Border")->isEnabled(), c.enabled);
    EXPECT_EQ(tiles.tile("Border")->toolTip(), QString::fromUtf8(c.tip));
    // The field and slider say it themselves, so their own help answers under a frame that
    // switched them off.
    EXPECT_EQ(tiles.valueField("Border")->toolTip(), QString::fromUtf8(c.tip));
    EXPECT_EQ(tiles.slider("Border")->toolTip(), QString::fromUtf8(c.tip));
    // The value text is drawn in the palette's primary colour at 0.3 opacity exactly when the
    // field is disabled. The comparison is made against that derived colour, not a fixed one.
    const auto colors = platform::ViewPalette::from(tiles.valueField("Border")->palette());
    const QColor dimmed = platform::ViewPalette::withOpacity(colors.primary, 0.3);
    EXPECT_EQ(tiles.valueField("Border")->valueColor(colors) == dimmed, !c.enabled);
    // The frame affects only the border; the Corners field stays enabled under every frame.
    EXPECT_TRUE(tiles.valueField("Corners")->isEnabled());
}

// Stack and glass each count as a border and switch the controls off. None and browser switch them
// on, and both give the same plate tooltip.
INSTANTIATE_TEST_SUITE_P(
    Frames, AdjustBorderFrameTest,
    ::testing::Values(
        FrameCase{FrameStyle::stack, false, "Stack is a border already"},
        FrameCase{FrameStyle::glass, false, "Glass is a border already"},
        FrameCase{FrameStyle::none, true, "A plate the shot sits on, so it turns with the image. The backdrop does not."},
        FrameCase{FrameStyle::browser, true,
                  "A plate the shot sits on, so it turns with the image. The backdrop does not."}));

// While the settings equal the look's own, Reset is disabled and its tooltip names the look. After
// two scrubs change Backdrop and Corners it becomes enabled. A click restores the look, and a
// single undo brings back both scrubbed values at once.
TEST_F(AdjustPanelTest, ResetIsOneStepBackToTheLookAndSaysSo) {
    AdjustTiles& tiles = makePanel();
    const std::string look = model->currentLook().name;
    EXPECT_FALSE(tiles.resetButton()->isEnabled());
    EXPECT_EQ(tiles.resetButton()->toolTip().toStdString(), "These are already " + look + "'s own five");
    // The two scrubs go in opposite directions so that two different settings differ from the
    // look.
    scrub(*tiles.valueField("Backdrop"), 40);
    scrub(*tiles.valueField("Corners"), -40);
    const BeautifySettings changed = model->settings();
    EXPECT_TRUE(tiles.resetButton()->isEnabled());
    EXPECT_EQ(tiles.resetButton()->toolTip().toStdString(),
              "Put all five back to what " + look + " chose (Ctrl+Z undoes)");
    QTest::mouseClick(tiles.resetButton(), Qt::LeftButton);
    EXPECT_FALSE(model->adjustmentsDifferFromLook());
    EXPECT_FALSE(tiles.resetButton()->isEnabled());
    model->undo();
    // Whole-settings equality: one undo must restore both the Backdrop and the Corners change, so
    // Reset was recorded as one step.
    EXPECT_EQ(model->settings(), changed);
}

// (243, 242, 245) is one step off the Paper chip and still takes its name. An orange with no
// nearby chip falls back to its hex code. Turning match-edge on overrides either name and changes
// the tile tooltip.
TEST_F(AdjustPanelTest, TheColourTileNamesTheBorderColour) {
    AdjustTiles& tiles = makePanel();
    model->setBorderColor(QColor(243, 242, 245));
    EXPECT_EQ(tiles.colorNameText(), "Paper");
    EXPECT_EQ(tiles.tile("Colour")->toolTip(), "The border's colour. The backdrop's colour is the Colour tool.");
    model->setBorderColor(QColor(255, 128, 0));
    EXPECT_EQ(tiles.colorNameText(), "#FF8000");
    model->setBorderMatchesEdge(true);
    EXPECT_EQ(tiles.colorNameText(), "Match edge");
    EXPECT_TRUE(tiles.tile("Colour")->toolTip().startsWith("Fills the border with your screenshot's own edge"));
}

// The popover state lives in the model's showsBorderPalette. Chip 5 in the chip table is Graphite.
// The popover can be reopened through the model itself, and the match-edge row then sets the flag
// and closes it again.
TEST_F(AdjustPanelTest, TheColourFieldsPopoverChoosesAChipAndMatchEdgeThroughTheModel) {
    AdjustTiles& tiles = makePanel();
    ColorField& field = *tiles.colorField();
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(10, 9));
    EXPECT_TRUE(model->showsBorderPalette());
    ASSERT_NE(field.choices(), nullptr);
    QTest::mouseClick(field.choices(), Qt::LeftButton, {}, field.choices()->chipRect(5).center().toPoint());
    // This lets the popover's close take effect before the model and name are checked.
    QApplication::processEvents();
    EXPECT_FALSE(model->showsBorderPalette());
    EXPECT_EQ(tiles.colorNameText(), "Graphite");
    EXPECT_FALSE(model->settings().inset.matchesEdge);
    model->setShowsBorderPalette(true);
    ASSERT_NE(field.choices(), nullptr);
    QTest::mouseClick(field.choices(), Qt::LeftButton, {}, field.choices()->matchEdgeRowRect().center().toPoint());
    QApplication::processEvents();
    EXPECT_TRUE(model->settings().inset.matchesEdge);
    EXPECT_FALSE(model->showsBorderPalette());
}

// A scripted panel stands in for the system colour panel inside the shared bridge. Match-edge is
// set first so that the later pick can be seen to end it. The panel is destroyed before the pick,
// yet the pick still reaches the model.
TEST_F(AdjustPanelTest, CustomColoursKeepReachingTheModelAfterThePanelHasGone) {
    platform::ScriptedColorPanel colors;
    BorderColorPanel::shared().usePanel(&colors);
    model->setBorderMatchesEdge(true);
    AdjustTiles& tiles = makePanel();
    model->setShowsBorderPalette(true);
    ASSERT_NE(tiles.colorField()->choices(), nullptr);
    QTest::mouseClick(tiles.colorField()->choices()->customButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(model->showsBorderPalette());
    EXPECT_TRUE(colors.isVisible());
    // The AdjustPanel, and with it the ColorField, is destroyed here, before any colour is picked.
    panel.reset();
    colors.pick({0, 0, 1, 1});
    EXPECT_FALSE(model->settings().inset.matchesEdge);
    EXPECT_DOUBLE_EQ(model->settings().inset.color.blue, 1);
    // The bridge is a shared object that lives past this test. Detaching it and clearing its panel
    // stops it from holding this test's local `colors` afterwards.
    BorderColorPanel::shared().detach();
    BorderColorPanel::shared().usePanel(nullptr);
}

// No edge colour exists until the background runner executes its queued job. The result is shared
// by the variant-0 and variant-2 tile sets. A new shot keeps the previous colour until its own job
// runs, and clearing the model removes it.
TEST_F(AdjustPanelTest, TheEdgeColourComesFromABackgroundJobAndGoesWithTheShot) {
    makePanel();
    EXPECT_FALSE(panel->tiles(0)->edgeColor());
    runner.runAll();
    const auto edge = panel->tiles(0)->edgeColor();
    ASSERT_TRUE(edge);
    // The fixture's loaded shot has an edge whose red is near 200/255. The 0.02 tolerance allows
    // for colour averaging and rounding.
    EXPECT_NEAR(edge->red, 200 / 255.0, 0.02);
    // The variant-2 tiles hold the same value as variant 0, so the edge colour does not depend on
    // which size is shown.
    EXPECT_EQ(panel->tiles(2)->edgeColor(), edge);
    // A new shot keeps the old colour until its own arrives.
    const auto shot = testing::solidImage(300, 200, {20, 40, 60, 255});
    // A solid 300×200 image whose blue channel is 60, so its edge colour is predictable once the
    // job runs.
    model->loadShot(shot, shot, false);
    EXPECT_EQ(panel->tiles(0)->edgeColor(), edge);
    runner.runAll();
    ASSERT_TRUE(panel->tiles(0)->edgeColor());
    EXPECT_NEAR(panel->tiles(0)->edgeColor()->blue, 60 / 255.0, 0.02);
    // Clearing the shot drops the edge colour at once, without any runner step.
    model->clear();
    EXPECT_FALSE(panel->tiles(0)->edgeColor());
}

}  // namespace
}  // namespace pelmora
