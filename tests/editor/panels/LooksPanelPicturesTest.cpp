/*
 * Draws the looks panel, its save form and a failing-thumbnail case into pictures, using a model
 * whose look thumbnails come from a swappable renderer when the test runs their jobs. Each test
 * loads the fixture shot, finishes its renders and runs the thumbnail jobs before building panels,
 * so tiles already have their pictures. Saved looks are made by applying a built-in look and
 * saving it. The failure test replaces the renderer and calls SetUp again to rebuild the model
 * with it, then compares tile centres in drawn pictures with the expected colours.
 */
#include <atomic>
#include <cstdlib>
#include <filesystem>

#include <QTest>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/panels/LookTile.h"
#include "editor/panels/LooksPanel.h"
#include "editor/panels/MyLooksRow.h"
#include "editor/panels/SaveLookPopover.h"
#include "editor/panels/HintLine.h"
#include "look/Look.h"
#include "platform/codecs/ImageIO.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "support/ViewPictures.h"

namespace pelmora::testing {
namespace {

using testing_support::Appearance;
using testing_support::drawView;

// The fixture is found by name under PELMORA_FIXTURES, or under tests/fixtures relative to the
// working directory when the variable is unset.
std::filesystem::path fixture(const char* name) {
    const char* folder = std::getenv("PELMORA_FIXTURES");
    return std::filesystem::path(folder ? folder : "tests/fixtures") / name;
}

// A model whose look thumbnails are rendered for real, when the test runs their jobs.
class LooksPanelPictures : public EditorModelTest {
protected:
    // Animations are turned off first so panels draw their final state at once. The model is built
    // with thumbnailRender, so a test that changes that field must call SetUp again for the change
    // to take effect.
    void SetUp() override {
        platform::Motion::setAnimationsOff(true);
        auto s = services();
        s.thumbnailRender = thumbnailRender;
        model = std::make_unique<EditorModel>(s);
    }
    // Animations are switched back on for the tests that follow.
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    // This holds the real renderer by default; a test may put a stub here before running SetUp
    // again.
    LookThumbnails::Renderer thumbnailRender = LookThumbnails::renderThumbnail;

    // Thumbnail jobs run after the other renders finish, so each look tile has its picture before
    // a panel is built.
    void loadRealShot() {
        const auto shot = platform::ImageIO::decode(fixture("app-window.png"));
        model->loadShot(shot, shot, true);
        finishAllRenders();
        thumbnailRunner.runAll();
    }

    // The colour at the centre of a tile in a picture of the panel at scale 1.
    static QColor centreOf(const QImage& picture, const LooksPanel& panel, const LookTile& tile) {
        // tileRect is in the tile's own coordinates. Mapping its centre into the panel gives the
        // matching pixel in a scale-1 picture of the whole panel.
        const QPoint centre = tile.mapTo(&panel, tile.tileRect().center().toPoint());
        return picture.pixelColor(centre);
    }
};

TEST_F(LooksPanelPictures, APanelWithRealThumbnailsAtEveryDensity) {
    loadRealShot();
    for (int i = 1; i <= 3; ++i) {
        // Looks 3, 6 and 9 are applied before the three saves, one per save.
        model->applyLook(i * 3, false);
        ASSERT_TRUE(model->saveLook("Look " + std::to_string(i)));
    }
    // Saving queues thumbnails for the new looks. Running them here lets the grid's tiles be
    // checked for pictures.
    thumbnailRunner.runAll();
    // The current look becomes the default, so the panels are drawn with the default-look control
    // in that state.
    model->makeDefaultLook();
    for (auto [density, name] : {std::pair{ToolPanelDensity::full, "full"}, {ToolPanelDensity::compact, "compact"},
                                 {ToolPanelDensity::minimal, "minimal"}}) {
        LooksPanel panel(*model, density);
        panel.resize(panel.sizeHint());
        for (LookTile* tile : panel.gridTiles()) EXPECT_TRUE(tile->showsPicture()) << tile->lookID();
        const auto paths = testing_support::writeViewPictures(panel, QString("looks-panel-") + name);
        EXPECT_EQ(paths.size(), 4);
    }

    // A built-in look chosen, with no look of the user's own.
    for (const auto& look : myLooks->load()) model->deleteSavedLook(look.id);
    thumbnailRunner.runAll();
    // A built-in look is applied after the deletions, so the chosen look is not one of the user's
    // own.
    model->applyLook(5, false);
    LooksPanel empty(*model, ToolPanelDensity::full);
    empty.resize(empty.sizeHint());
    testing_support::writeViewPictures(empty, "looks-panel-empty");
}

TEST_F(LooksPanelPictures, TheSaveFormWithFiveLooksAndOneChosen) {
    loadRealShot();
    for (int i = 1; i <= 5; ++i) {
        // Five saves fill the row, so the first form is drawn offering a look to replace.
        model->applyLook(i * 2, false);
        ASSERT_TRUE(model->saveLook("Look " + std::to_string(i)));
    }
    thumbnailRunner.runAll();
    SaveLookPopover form(*model, {});
    form.show();
    // The second saved look is chosen for replacement, so the full form is drawn with a choice
    // made.
    form.chooseReplacement(myLooks->load()[1].id);
    form.resize(form.sizeHint());
    testing_support::writeViewPictures(form, "looks-save-form-full");
    form.hide();

    // Deleting one look frees a place, so the second form is drawn without a replacement to
    // choose.
    model->deleteSavedLook(myLooks->load()[0].id);
    SaveLookPopover open(*model, {});
    open.show();
    open.resize(open.sizeHint());
    testing_support::writeViewPictures(open, "looks-save-form");
}

TEST_F(LooksPanelPictures, AThumbnailThatFailsShowsThePlaceholderAndEmptiedThumbnailsShowNoOldPicture) {
    // The second look's render fails; every other is plain red.
    auto calls = std::make_shared<std::atomic<int>>(0);
    // Every copy of the lambda shares one atomic counter, so the second call fails whichever copy
    // makes it and whichever thread runs it.
    thumbnailRender = [calls](const platform::Image&, const BeautifySettings&) -> std::optional<platform::Image> {
        if (++*calls == 2) return std::nullopt;
        return solidImage(88, 60, {255, 0, 0, 255});
    };
    // SetUp runs again so the model is rebuilt with the stub renderer.
    SetUp();
    loadRealShot();
    LooksPanel panel(*model, ToolPanelDensity::full);
    const auto& tiles = panel.gridTiles();
    EXPECT_TRUE(tiles[0]->showsPicture());
    // The second render call belongs to the second tile, so only that tile falls back to the
    // placeholder.
    EXPECT_FALSE(tiles[1]->showsPicture());

    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QImage picture = drawView(panel, 1, appearance);
        EXPECT_EQ(centreOf(picture, panel, *tiles[0]), QColor(255, 0, 0));
        // The placeholder: the primary colour at 6 % over the window.
        const auto colors = platform::ViewPalette::from(appearance == Appearance::dark ? platform::darkViewPalette()
                                                                                      : platform::lightViewPalette());
        const QColor window = colors.windowBackground;
        const QColor shown = centreOf(picture, panel, *tiles[1]);
        // The expected channel is 6 % of the way from the window colour to the primary. For
        // example, a window red of 236 with a primary red of 0 gives 236 - 14.16, about 222,
        // within 3.
        EXPECT_NEAR(shown.red(), window.red() + 0.06 * (colors.primary.red() - window.red()), 3);
        EXPECT_NEAR(shown.green(), window.green() + 0.06 * (colors.primary.green() - window.green()), 3);
    }

    // A new shot empties the thumbnails: until its pictures come, no tile shows the old ones.
    const auto next = solidImage(300, 200, {30, 40, 50, 255});
    // The new shot is loaded without running its thumbnail jobs, so the tiles are caught in their
    // emptied state.
    model->loadShot(next, next, false);
    for (LookTile* tile : tiles) EXPECT_FALSE(tile->showsPicture());
    const QImage emptied = drawView(panel, 1, Appearance::light);
    // The first tile no longer draws the red of its old picture.
    EXPECT_NE(centreOf(emptied, panel, *tiles[0]), QColor(255, 0, 0));
}

}  // namespace
}  // namespace pelmora::testing
