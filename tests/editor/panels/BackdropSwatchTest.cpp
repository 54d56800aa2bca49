// Backdrop swatches and their buttons: what each backdrop draws, and choosing by click.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/model/EditorModelTestSupport.h"
#include "editor/panels/BackdropSwatch.h"
#include "editor/panels/BackdropSwatchButton.h"
#include "look/BackgroundPreset.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "render/ScreenshotSample.h"

namespace pelmora {
namespace {

// Paints the swatch over the whole image, starting from a transparent premultiplied image, so
// pixel reads reflect only what the swatch drew.
QImage drawSwatch(const Background& background, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    BackdropSwatch::paint(p, QRectF(QPointF(), QSizeF(size)), background);
    return image;
}

// An opaque colour from red, green and blue fractions.
RGBAColor rgb(double r, double g, double b) { return {r, g, b, 1}; }

// Gradients at 0° and 90° give identical images, so the swatch ignores the gradient's angle.
TEST(BackdropSwatchTest, GradientsThatDifferOnlyInAngleDrawAlike) {
    const auto a = Background::linearGradient(rgb(1, 0, 0), rgb(0, 0, 1), 0);
    const auto b = Background::linearGradient(rgb(1, 0, 0), rgb(0, 0, 1), 90);
    EXPECT_EQ(drawSwatch(a, {40, 20}), drawSwatch(b, {40, 20}));
}

// The gradient always runs along the main diagonal. The top-right corner lies on the other
// diagonal, so its red is about halfway, near 128.
TEST(BackdropSwatchTest, AGradientRunsFromTheTopLeftToTheBottomRightCorner) {
    const QImage image = drawSwatch(Background::linearGradient(rgb(1, 0, 0), rgb(0, 0, 1), 0), {40, 40});
    EXPECT_GT(image.pixelColor(0, 0).red(), 245);
    EXPECT_GT(image.pixelColor(39, 39).blue(), 245);
    // The other diagonal lies halfway.
    EXPECT_NEAR(image.pixelColor(39, 0).red(), 128, 8);
}

// With no blobs, the corners match each other and the centre is exactly the base colour.
TEST(BackdropSwatchTest, AMeshWithoutBlobsIsFlatInItsBaseColour) {
    const QImage image = drawSwatch(Background::mesh(rgb(0.2, 0.4, 0.6), {}), {30, 20});
    EXPECT_EQ(image.pixelColor(0, 0), image.pixelColor(29, 19));
    EXPECT_EQ(image.pixelColor(15, 10), QColor::fromRgbF(0.2f, 0.4f, 0.6f));
}

// 61 px makes diagonal pixels 0, 20, 40 and 60 fall at 0, 1/3, 2/3 and 1. The colours appear in
// list order: the green blob shows at 1/3 even though its own position is (0.9, 0.9).
TEST(BackdropSwatchTest, AMeshWithThreeBlobsRunsThroughFourColoursEvenlySpaced) {
    const MeshBlobs blobs{{rgb(0, 1, 0), 0.9, 0.9, 0.3}, {rgb(0, 0, 1), 0.1, 0.1, 0.3}, {rgb(1, 1, 1), 0.5, 0.5, 0.3}};
    const QImage image = drawSwatch(Background::mesh(rgb(1, 0, 0), blobs), {61, 61});
    // Along the diagonal: base at 0, the blobs at 1/3, 2/3 and 1.
    EXPECT_GT(image.pixelColor(0, 0).red(), 240);
    EXPECT_GT(image.pixelColor(20, 20).green(), 235);
    EXPECT_GT(image.pixelColor(40, 40).blue(), 235);
    EXPECT_GT(image.pixelColor(60, 60).lightness(), 240);
}

// 21 px of height in three rows gives 7 px squares. The 50 px width does not change the square
// size. Pixel (8, 1) is in the next square, (1, 8) in the second row, and (1, 15) back on white in
// the third row.
TEST(BackdropSwatchTest, TransparencyIsThreeRowsOfCheckersWhateverTheWidth) {
    const QImage image = drawSwatch(Background::transparent(), {50, 21});
    const QColor light = image.pixelColor(1, 1);
    EXPECT_EQ(light, QColor(Qt::white));
    EXPECT_NE(image.pixelColor(8, 1), light);    // next square: 7 wide
    EXPECT_NE(image.pixelColor(1, 8), light);    // second row
    EXPECT_EQ(image.pixelColor(1, 15), light);   // third row
}

TEST(BackdropSwatchTest, AColourBelowFullAlphaLetsWhatLiesBehindShow) {
    // Painted onto transparent, half-alpha red keeps alpha near 128 rather than becoming opaque.
    const QImage image = drawSwatch(Background::solid({1, 0, 0, 0.5}), {4, 4});
    EXPECT_NEAR(image.pixelColor(1, 1).alpha(), 128, 1);
}

// Animations are off so growth reads its final value right after a click.
class BackdropSwatchButtonTest : public testing::EditorModelTest {
protected:
    void SetUp() override {
        EditorModelTest::SetUp();
        platform::Motion::setAnimationsOff(true);
    }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    // Builds the preset found by id with a 22×20 swatch, sized to its own hint. It gets the light
    // palette so the accent can be compared pixel for pixel.
    std::unique_ptr<BackdropSwatchButton> button(const char* id, bool grows) {
        auto b = std::make_unique<BackdropSwatchButton>(*model, *BackgroundPreset::withId(id), QSizeF(22, 20), 5, grows);
        b->resize(b->sizeHint());
        b->setPalette(platform::lightViewPalette());
        return b;
    }
    // The light palette's accent, which a chosen swatch's outline must match exactly.
    static QColor accent() { return platform::ViewPalette::from(platform::lightViewPalette()).accent; }
    // A pixel on the swatch's top edge, where the outline lies.
    static QColor outlinePixel(BackdropSwatchButton& b) {
        // The centre of the swatch's top edge, where the outline is drawn.
        const QRectF swatch = b.swatchRect();
        return b.grab().toImage().pixelColor(int(swatch.center().x()), int(swatch.top()));
    }
};

// A click pins the backdrop and stores the button's position, which indexes
// BackgroundPreset::all(). Only the clicked swatch becomes chosen and outlined in accent, and its
// tooltip is the preset name.
TEST_F(BackdropSwatchButtonTest, AClickChoosesThePresetByItsRowAndOutlinesItInAccent) {
    loadShot();
    auto slate = button("slate", false);
    auto indigo = button("indigo", false);
    EXPECT_NE(outlinePixel(*slate), accent());
    QTest::mouseClick(slate.get(), Qt::LeftButton, {}, slate->rect().center());
    EXPECT_TRUE(model->backgroundPinned());
    EXPECT_EQ(model->backgroundPresetIndex(), slate->position());
    EXPECT_EQ(&BackgroundPreset::all()[std::size_t(slate->position())], BackgroundPreset::withId("slate"));
    EXPECT_TRUE(slate->isChosen());
    EXPECT_FALSE(indigo->isChosen());
    EXPECT_EQ(outlinePixel(*slate), accent());
    EXPECT_NE(outlinePixel(*indigo), accent());
    EXPECT_EQ(slate->toolTip(), "Slate");
}

// A growing swatch scales to 1.06 when chosen. A second click unpins it and returns the scale to
// 1.0.
TEST_F(BackdropSwatchButtonTest, ASecondClickLetsTheColourFollowTheLookAndNothingIsChosen) {
    loadShot();
    auto slate = button("slate", true);
    QTest::mouseClick(slate.get(), Qt::LeftButton, {}, slate->rect().center());
    EXPECT_DOUBLE_EQ(slate->growth(), 1.06);
    QTest::mouseClick(slate.get(), Qt::LeftButton, {}, slate->rect().center());
    EXPECT_FALSE(model->backgroundPinned());
    EXPECT_FALSE(slate->isChosen());
    EXPECT_DOUBLE_EQ(slate->growth(), 1.0);
}

// Chosen through the model without a click, a non-growing swatch stays at 1.0.
TEST_F(BackdropSwatchButtonTest, OnlyAGrowingSwatchGrowsWhenChosen) {
    loadShot();
    auto still = button("slate", false);
    model->chooseBackdrop(still->position());
    EXPECT_TRUE(still->isChosen());
    EXPECT_DOUBLE_EQ(still->growth(), 1.0);
}

// The preset index equals the swatch's position but the backdrop is not pinned, so the swatch is
// not chosen.
TEST_F(BackdropSwatchButtonTest, AnUnpinnedBackdropChoosesNoSwatchEvenWhenItIsEqual) {
    loadShot();
    auto slate = button("slate", false);
    model->setBackgroundPresetIndex(slate->position());
    model->setBackgroundPinned(false);
    EXPECT_FALSE(slate->isChosen());
}

// With no shot, the match swatch shows the standard backdrop. Once a shot loads, it shows the
// backdrop matched from the model's source.
TEST_F(BackdropSwatchButtonTest, TheMatchSwatchShowsTheStandardBackdropUntilAShotArrives) {
    auto match = button("match", false);
    EXPECT_EQ(match->shownBackdrop(), Background::standard());
    const auto shot = loadShot();
    EXPECT_EQ(match->shownBackdrop(), matchedBackdrop(*model->source()));
    (void)shot;
}

// Point (1, 1) lies in the button's margin, outside the swatch rect, so the click pins nothing.
TEST_F(BackdropSwatchButtonTest, AClickOutsideTheSwatchInItsLiftRoomChoosesNothing) {
    loadShot();
    auto slate = button("slate", false);
    QTest::mouseClick(slate.get(), Qt::LeftButton, {}, {1, 1});
    EXPECT_FALSE(model->backgroundPinned());
}

}  // namespace
}  // namespace pelmora
