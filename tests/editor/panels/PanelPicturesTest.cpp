// Draws the colour and adjust panels at every density into pictures (build folder,
// view-pictures/) at scale 1 and 2, light and dark, so they can be looked at.
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/panels/AdjustPanel.h"
#include "editor/panels/AdjustTiles.h"
#include "editor/panels/BackdropPalettePanel.h"
#include "editor/panels/ColorFieldChoices.h"
#include "editor/panels/ColorToolPanel.h"
#include "look/BackgroundPreset.h"
#include "platform/ui/Motion.h"
#include "support/ViewPictures.h"

namespace pelmora {
namespace {

using testing_support::writeViewPictures;

class PanelPicturesTest : public testing::EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        // Animations are switched off before any panel exists, so each picture shows end states;
        // the switch is static, which is why TearDown turns it back on for later tests.
        platform::Motion::setAnimationsOff(true);
        // A shot with a coloured edge and a busy middle, so the matched swatches show colour.
        const auto shot = testing::makeImage(480, 300, [](int x, int y) -> platform::Pixel8 {
            // An 8-pixel band on every side gets one colour; 472 and 292 are 480 − 8 and 300 − 8.
            if (x < 8 || y < 8 || x >= 472 || y >= 292) return {40, 90, 160, 255};
            // Inside, the channels vary with position, e.g. (100, 100) gives (50, 153, 175); at
            // the far corner (471, 291) they are (235, 217, 83), so no cast to uint8 wraps.
            return {std::uint8_t(x / 2), std::uint8_t(120 + y / 3), std::uint8_t(200 - x / 4), 255};
        });
        model->loadShot(shot, shot, false);
        // Drains the renders the load queued, so every picture is taken from a finished state.
        finishAllRenders();
    }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    // One path per picture: two scales times light and dark makes four.
    static void expectFour(const QStringList& paths) { EXPECT_EQ(paths.size(), 4); }
};

TEST_F(PanelPicturesTest, ColourToolAtEveryDensityWithAChosenSwatch) {
    // Subtracting the start of all() from the preset found by id gives that preset's index, which
    // is what chooseBackdrop takes.
    model->chooseBackdrop(BackgroundPreset::withId("violet") - BackgroundPreset::all().data());
    // Each density is paired with the name that goes into its file name.
    for (auto [density, name] : {std::pair{ToolPanelDensity::full, "full"}, {ToolPanelDensity::compact, "compact"},
                                  {ToolPanelDensity::minimal, "minimal"}}) {
        ColorToolPanel panel(*model, density);
        // Sized to its own hint, so each picture shows the panel at its ideal size for that
        // density.
        panel.resize(panel.sizeHint());
        expectFour(writeViewPictures(panel, QString("panels-colour-") + name));
    }
}

TEST_F(PanelPicturesTest, BackdropPaletteWithAChosenSwatch) {
    model->chooseBackdrop(BackgroundPreset::withId("tide-pale") - BackgroundPreset::all().data());
    BackdropPalettePanel palette(*model, 26, 5);
    palette.resize(palette.sizeHint());
    expectFour(writeViewPictures(palette, "panels-backdrop-palette"));
}

TEST_F(PanelPicturesTest, BorderColourChoicesWithAndWithoutMatchEdge) {
    // The three choices differ in the two flags and the last field; each gets its own name, so no
    // picture overwrites another.
    ColorFieldChoices chip({QColor(58, 58, 62), true, false, std::nullopt});
    chip.resize(chip.sizeHint());
    expectFour(writeViewPictures(chip, "panels-border-colour-chip"));
    ColorFieldChoices matching({QColor(58, 58, 62), true, true, RGBAColor{0.16, 0.35, 0.63, 1}});
    matching.resize(matching.sizeHint());
    expectFour(writeViewPictures(matching, "panels-border-colour-match"));
    ColorFieldChoices plain({QColor(12, 200, 80), false, false, std::nullopt});
    plain.resize(plain.sizeHint());
    expectFour(writeViewPictures(plain, "panels-border-colour-plain"));
}

TEST_F(PanelPicturesTest, AdjustAtEveryWidth) {
    auto settings = model->settings();
    settings.inset.width = 0.04;
    settings.inset.color = {242 / 255.0, 242 / 255.0, 245 / 255.0, 1};
    settings.padding = 0.3;
    // Settings are copied, changed and written back whole, so the adjust tiles have an inset and
    // padding to show.
    model->setSettings(settings);
    for (std::size_t i = 0; i < AdjustMetrics::variants().size(); ++i) {
        AdjustTiles tiles(*model, AdjustMetrics::variants()[i]);
        tiles.resize(tiles.sizeHint());
        // Names run from 1, so variant index 0 is written as panels-adjust-1.
        expectFour(writeViewPictures(tiles, QString("panels-adjust-%1").arg(i + 1)));
    }
    // After the width loop, a border colour and the stack frame are set, and only variant 2 is
    // drawn again.
    model->setBorderColor(QColor(18, 110, 230));
    model->chooseFrame(FrameStyle::stack);
    AdjustTiles hex(*model, AdjustMetrics::variants()[2]);
    hex.resize(hex.sizeHint());
    expectFour(writeViewPictures(hex, "panels-adjust-hex-stack"));
}

}  // namespace
}  // namespace pelmora
