// The colour tool's panel at its densities, and the palette it opens.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/panels/BackdropPalettePanel.h"
#include "editor/panels/BackdropSwatchButton.h"
#include "editor/panels/ColorToolPanel.h"
#include "editor/panels/PanelText.h"
#include "editor/panels/HintLine.h"
#include "kit/BarDivider.h"
#include "look/BackgroundPreset.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Popover.h"

namespace pelmora {
namespace {

using Density = ToolPanelDensity;

// Fixture for the colour panel tests. SetUp turns animations off before loading a shot, and
// TearDown turns them back on, so the global Motion switch is off for each test and on again
// afterwards.
class ColorToolPanelTest : public testing::EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        platform::Motion::setAnimationsOff(true);
        loadShot();
    }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    // Collects the preset id of each swatch in strip order, so a test can compare the whole strip
    // against one literal list.
    static std::vector<std::string> ids(const ColorToolPanel& panel) {
        std::vector<std::string> result;
        for (auto* s : panel.swatches()) result.push_back(s->preset().id);
        return result;
    }
};

// One row per density: how many swatches the strip must hold and whether a hint line must exist.
struct DensityCase {
    Density density;
    std::size_t swatches;
    bool hint;
};

class ColorToolPanelDensityTest : public ColorToolPanelTest, public ::testing::WithParamInterface<DensityCase> {};

// Only the swatch count and the hint depend on the density. Each case expects exactly three
// dividers and a 22 by 20 swatch rectangle.
TEST_P(ColorToolPanelDensityTest, StripHasTheListForTheDensityWithThreeDividers) {
    const DensityCase& c = GetParam();
    ColorToolPanel panel(*model, c.density);
    EXPECT_EQ(panel.swatches().size(), c.swatches);
    EXPECT_EQ(panel.dividers().size(), 3u);
    EXPECT_EQ(panel.hintLine() != nullptr, c.hint);
    for (auto* s : panel.swatches()) EXPECT_EQ(s->swatchRect().size(), QSizeF(22, 20));
}

// Full and compact both give 16 swatches with a hint. Minimal drops to 9 swatches and has no hint
// line.
INSTANTIATE_TEST_SUITE_P(Densities, ColorToolPanelDensityTest,
                         ::testing::Values(DensityCase{Density::full, 16, true}, DensityCase{Density::compact, 16, true},
                                           DensityCase{Density::minimal, 9, false}));

// The minimal list keeps the full list's order and only leaves entries out, so each of its ids
// appears in the full list in the same relative order.
TEST_F(ColorToolPanelTest, TheStripFollowsTheFeaturedListsInOrder) {
    ColorToolPanel full(*model, Density::full);
    ColorToolPanel minimal(*model, Density::minimal);
    EXPECT_EQ(ids(full), (std::vector<std::string>{"none", "match", "slate", "indigo", "tide", "deep", "violet", "plum",
                                                   "clay", "ink", "slate-pale", "indigo-pale", "tide-pale", "reef-pale",
                                                   "electric", "bloom"}));
    EXPECT_EQ(ids(minimal), (std::vector<std::string>{"none", "match", "slate", "indigo", "violet", "ink", "slate-pale",
                                                      "indigo-pale", "electric"}));
}

TEST_F(ColorToolPanelTest, DividersStandBetweenFamiliesNeverFirst) {
    ColorToolPanel panel(*model, Density::full);
    // Showing the panel lets its layout place the children, so mapTo reports real x positions
    // rather than the default origin.
    panel.show();
    const auto& swatches = panel.swatches();
    const auto xOf = [&](QWidget* w) { return w->mapTo(&panel, QPoint(0, 0)).x(); };
    // After "match", after "ink" and after "reef-pale".
    const std::vector<std::size_t> before{2, 10, 14};
    for (std::size_t i = 0; i < 3; ++i) {
        const int x = xOf(panel.dividers()[i]);
        EXPECT_GT(x, xOf(swatches[before[i] - 1]));
        EXPECT_LT(x, xOf(swatches[before[i]]));
    }
}

// The hint text is fixed for the class, but its width is not. The full hint line and the full
// panel must both be wider than their compact counterparts.
TEST_F(ColorToolPanelTest, TheHintShrinksWithTheDensity) {
    ColorToolPanel full(*model, Density::full);
    ColorToolPanel compact(*model, Density::compact);
    EXPECT_EQ(ColorToolPanel::hint(), (ToolHint{std::nullopt, "next colour", "scroll to browse"}));
    EXPECT_GT(full.hintLine()->sizeHint().width(), compact.hintLine()->sizeHint().width());
    EXPECT_GT(full.sizeHint().width(), compact.sizeHint().width());
}

TEST_F(ColorToolPanelTest, ASwatchClickChoosesItsPreset) {
    ColorToolPanel panel(*model, Density::full);
    panel.show();
    // Index 3 is "indigo" in the full featured order checked above.
    BackdropSwatchButton* indigo = panel.swatches()[3];
    // The click lands on the button's centre so it hits the swatch itself.
    QTest::mouseClick(indigo, Qt::LeftButton, {}, indigo->rect().center());
    EXPECT_TRUE(model->backgroundPinned());
    EXPECT_TRUE(indigo->isChosen());
}

TEST_F(ColorToolPanelTest, TheChevronOpensThePaletteAndClosesIt) {
    ColorToolPanel panel(*model, Density::full);
    panel.show();
    EXPECT_EQ(panel.paletteButton()->toolTip(), "All backdrops");
    QTest::mouseClick(panel.paletteButton(), Qt::LeftButton);
    EXPECT_TRUE(model->showsBackdropPalette());
    ASSERT_NE(panel.backdropPalette(), nullptr);
    QTest::mouseClick(panel.paletteButton(), Qt::LeftButton);
    // Runs queued events so the close from the second click has taken effect before the flag and
    // the palette pointer are checked.
    QApplication::processEvents();
    EXPECT_FALSE(model->showsBackdropPalette());
    EXPECT_EQ(panel.backdropPalette(), nullptr);
}

TEST_F(ColorToolPanelTest, ThePaletteClosingByItselfClearsTheFlag) {
    ColorToolPanel panel(*model, Density::full);
    panel.show();
    model->setShowsBackdropPalette(true);
    ASSERT_NE(panel.backdropPalette(), nullptr);
    // The palette sits inside a Popover that is its parent widget. Closing that popover directly,
    // without the chevron, must still clear the model's flag.
    auto* popover = qobject_cast<platform::Popover*>(panel.backdropPalette()->parentWidget());
    ASSERT_NE(popover, nullptr);
    popover->close();
    EXPECT_FALSE(model->showsBackdropPalette());
}

// The open state lives in the model, not in the panel. After the panel is destroyed the flag stays
// set, and a new panel at another density opens the palette again from it.
TEST_F(ColorToolPanelTest, AnOpenPaletteSurvivesThePanelBeingRebuilt) {
    auto panel = std::make_unique<ColorToolPanel>(*model, Density::full);
    panel->show();
    model->setShowsBackdropPalette(true);
    panel.reset();
    EXPECT_TRUE(model->showsBackdropPalette());
    ColorToolPanel rebuilt(*model, Density::minimal);
    rebuilt.show();
    EXPECT_NE(rebuilt.backdropPalette(), nullptr);
}

TEST_F(ColorToolPanelTest, ThePaletteChoosesAndOutlinesTheChosenSwatch) {
    ColorToolPanel panel(*model, Density::full);
    panel.show();
    model->setShowsBackdropPalette(true);
    BackdropPalettePanel* palette = panel.backdropPalette();
    ASSERT_NE(palette, nullptr);
    // "lagoon" appears only in the palette, not in the featured strip, so this checks that a
    // palette click reaches the model directly.
    BackdropSwatchButton* lagoon = palette->button("lagoon");
    ASSERT_NE(lagoon, nullptr);
    QTest::mouseClick(lagoon, Qt::LeftButton, {}, lagoon->rect().center());
    EXPECT_EQ(model->backgroundPresetIndex(), lagoon->position());
    EXPECT_TRUE(lagoon->isChosen());
    // With animations off, the chosen swatch's growth is expected at its final value of 1.0 at
    // once.
    EXPECT_DOUBLE_EQ(lagoon->growth(), 1.0);
}

// Reuses the colour panel fixture, so each palette is built over a loaded shot with animations
// off.
class BackdropPalettePanelTest : public ColorToolPanelTest {};

// Only the second constructor argument differs between the two palettes. The width stays at 360
// while the height grows with that argument.
TEST_F(BackdropPalettePanelTest, IsThreeHundredSixtyWideWhateverTheSwatch) {
    BackdropPalettePanel small(*model, 18, 5);
    BackdropPalettePanel large(*model, 30, 5);
    EXPECT_EQ(small.sizeHint().width(), 360);
    EXPECT_EQ(large.sizeHint().width(), 360);
    EXPECT_GT(large.sizeHint().height(), small.sizeHint().height());
}

// Counts every preset outside the basic family. The palette must hold exactly that many buttons,
// and neither "none" nor "match" may appear among them.
TEST_F(BackdropPalettePanelTest, ShowsEveryColourPresetOnceAndNoBasicOne) {
    BackdropPalettePanel palette(*model, 26, 5);
    std::size_t colourPresets = 0;
    for (const auto& preset : BackgroundPreset::all()) {
        if (preset.family != BackgroundPreset::Family::basic) ++colourPresets;
    }
    EXPECT_EQ(palette.buttons().size(), colourPresets);
    EXPECT_EQ(palette.button("none"), nullptr);
    EXPECT_EQ(palette.button("match"), nullptr);
}

TEST_F(BackdropPalettePanelTest, DarkPresetsStandUnderLightScreenshotsAndVividOnesInTheLouderRow) {
    BackdropPalettePanel palette(*model, 26, 5);
    // Sizing to the hint and showing the palette lays out the rows, so mapTo gives real positions.
    palette.resize(palette.sizeHint());
    palette.show();
    const auto yOf = [&](const char* id) { return palette.button(id)->mapTo(&palette, QPoint(0, 0)).y(); };
    EXPECT_LT(yOf("slate"), yOf("slate-pale"));
    EXPECT_LT(yOf("slate-pale"), yOf("electric"));
    EXPECT_EQ(yOf("electric"), yOf("bloom"));
    // The vivid row lines up with the labelled rows.
    const auto xOf = [&](const char* id) { return palette.button(id)->mapTo(&palette, QPoint(0, 0)).x(); };
    // "electric" starts the vivid row and "slate-deep" a labelled row. Equal x positions mean the
    // columns line up.
    EXPECT_EQ(xOf("electric"), xOf("slate-deep"));
    QStringList titles;
    // Section titles are found as PanelText children anywhere under the palette.
    for (auto* text : palette.findChildren<PanelText*>()) titles << text->text();
    EXPECT_TRUE(titles.contains("For light screenshots"));
    EXPECT_TRUE(titles.contains("For dark screenshots"));
    EXPECT_TRUE(titles.contains("Louder"));
}

}  // namespace
}  // namespace pelmora
