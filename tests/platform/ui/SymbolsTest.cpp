/*
 * Tests the Symbols lookup and drawing by reading pixels. Each name the views use must resolve.
 * Unknown names, sizes and scales must give a null pixmap or no ink. The tests then check the
 * pixmap's size, stroke weight, colour, cut-out and two-colour fills, and centring. The two
 * helpers count ink and sample the centre pixel. Each test builds its own image or pixmap, so the
 * tests share no state and can run in any order.
 */
#include "platform/ui/Symbols.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

// Every system symbol the views name, as they name it.
constexpr std::string_view symbolsTheViewsUse[] = {
    "arrow.counterclockwise", "arrow.left.and.right.righttriangle.left.righttriangle.right",
    "arrow.triangle.2.circlepath", "arrow.turn.down.right", "arrow.uturn.backward", "arrow.uturn.forward",
    "bubble.left.and.text.bubble.right", "bubble.left.and.text.bubble.right.fill", "camera.aperture",
    "chart.bar.fill", "checkmark", "checkmark.circle.fill", "chevron.down", "circle.fill",
    "circle.lefthalf.filled", "cube.transparent", "doc.on.clipboard", "doc.on.doc", "ellipsis.circle",
    "ellipsis.circle.fill", "envelope.fill", "exclamationmark.triangle.fill", "eyedropper.halffull", "folder",
    "folder.fill", "gearshape", "globe", "hand.raised.fill", "info", "info.circle", "keyboard", "ladybug",
    "ladybug.fill", "lightbulb", "lightbulb.fill", "macwindow", "macwindow.badge.plus", "paintpalette",
    "photo.badge.plus", "plus", "plus.circle.fill", "power", "questionmark.circle", "questionmark.circle.fill",
    "rotate.3d", "slider.horizontal.3", "sparkles", "square.and.arrow.up", "square.dashed.inset.filled",
    "square.fill", "square.on.square", "trash", "wand.and.stars", "xmark", "xmark.circle.fill",
    "xmark.octagon.fill",
};

// Counts pixels more than half opaque (alpha above 128), so faint antialiased fringes are left
// out. The weight and unknown-name checks compare counts taken with this same threshold.
long inkPixels(const QImage& image) {
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 128;
    return n;
}

// Samples the pixel at the halved integer width and height, for example (8, 8) in a 16-pixel
// image, just below and right of the geometric centre.
QRgb centrePixel(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

TEST(Symbols, HasAnIconForEveryNameTheViewsUse) {
    for (std::string_view name : symbolsTheViewsUse) EXPECT_TRUE(Symbols::has(name)) << name;
}

TEST(Symbols, DrawsNothingForAnUnknownName) {
    EXPECT_FALSE(Symbols::has("no.such.symbol"));
    // Both paths refuse the name: pixmap returns a null pixmap, and draw below returns false and
    // must leave the transparent image without ink.
    EXPECT_TRUE(Symbols::pixmap("no.such.symbol", {}, 1).isNull());
    // A premultiplied image filled transparent starts at alpha 0 everywhere, so any stray paint
    // would raise some alpha and be counted.
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EXPECT_FALSE(Symbols::draw(painter, "no.such.symbol", QPointF(10, 10), {}));
    // Ending the painter finishes its work on the image before the pixels are counted.
    painter.end();
    EXPECT_EQ(inkPixels(image), 0);
}

TEST(Symbols, RefusesSizesAndScalesThatAreNotPositive) {
    EXPECT_TRUE(Symbols::pixmap("xmark", {0, FontWeight::regular, Qt::black, {}}, 1).isNull());
    // NaN fails every ordered comparison, and the test requires it to be refused just as a zero
    // size is.
    EXPECT_TRUE(Symbols::pixmap("xmark", {std::nan(""), FontWeight::regular, Qt::black, {}}, 1).isNull());
    EXPECT_TRUE(Symbols::pixmap("xmark", {12, FontWeight::regular, Qt::black, {}}, 0).isNull());
}

// 12 points times four thirds gives 16 pixels at scale 1. At scale 2 there are 32 device pixels
// with device pixel ratio 2, so the logical size stays 16.
TEST(Symbols, OccupiesASquareOfFourThirdsItsPointSizeAtTheScale) {
    const QPixmap one = Symbols::pixmap("keyboard", {12, FontWeight::regular, Qt::black, {}}, 1);
    const QPixmap two = Symbols::pixmap("keyboard", {12, FontWeight::regular, Qt::black, {}}, 2);
    EXPECT_EQ(one.size(), QSize(16, 16));
    EXPECT_EQ(two.size(), QSize(32, 32));
    EXPECT_EQ(two.devicePixelRatio(), 2);
}

// Every weight is drawn at size 17 and scale 2, so only the weight changes the ink count. The
// three checks require a strictly rising count from light to black.
TEST(Symbols, HeavierWeightsDrawThickerStrokes) {
    const auto ink = [](FontWeight weight) {
        return inkPixels(Symbols::pixmap("gearshape", {17, weight, Qt::black, {}}, 2).toImage());
    };
    EXPECT_LT(ink(FontWeight::light), ink(FontWeight::regular));
    EXPECT_LT(ink(FontWeight::regular), ink(FontWeight::semibold));
    EXPECT_LT(ink(FontWeight::semibold), ink(FontWeight::black));
}

TEST(Symbols, TakesItsColour) {
    const QColor orange(0xe6, 0x61, 0x00);
    const QPixmap square = Symbols::pixmap("square.fill", {17, FontWeight::regular, orange, {}}, 1);
    EXPECT_EQ(QColor(centrePixel(square)), orange);
}

TEST(Symbols, CutsTheGlyphOutOfAFilledShapeInOneColour) {
    // The centre of the plus is a hole through which the background shows.
    const QPixmap plus = Symbols::pixmap("plus.circle.fill", {22, FontWeight::regular, Qt::black, {}}, 2);
    // Alpha 0 at the centre shows the glyph is removed from the disc when no secondary colour is
    // given, rather than painted over it in the same colour.
    EXPECT_EQ(qAlpha(centrePixel(plus)), 0);
}

TEST(Symbols, PaintsTheGlyphInThePrimaryColourOnTheSecondaryShape) {
    const QColor accent(0x35, 0x84, 0xe4);
    const QPixmap plus = Symbols::pixmap("plus.circle.fill", {22, FontWeight::regular, Qt::white, accent}, 2);
    const QImage image = plus.toImage();
    EXPECT_EQ(QColor(centrePixel(plus)), QColor(Qt::white));
    // Between the plus's arm and the disc's edge: the disc.
    EXPECT_EQ(QColor(image.pixel(image.width() / 2 + image.width() / 4, image.height() / 2 - image.height() / 5)),
              accent);
}

// A 40-pixel image at ratio 2 is 20 logical pixels, so the logical point (10, 10) falls on device
// pixel (20, 20).
TEST(Symbols, DrawsCentredOnThePointAtTheTargetsScale) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ASSERT_TRUE(Symbols::draw(painter, "circle.fill", QPointF(10, 10), {12, FontWeight::regular, Qt::black, {}}));
    painter.end();
    // The disc's ink, in device pixels, is centred on (20, 20) within a pixel.
    int left = 40, right = -1, top = 40, bottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Adding 1 counts the last inked pixel as covered. For example, left 7 and right 32 give a
    // centre of 20.
    EXPECT_NEAR((left + right + 1) / 2.0, 20, 1);
    EXPECT_NEAR((top + bottom + 1) / 2.0, 20, 1);
    // Drawn at scale 2: the disc (20 of the icon's 24 units of a 16-pixel box) is about 27
    // device pixels across.
    EXPECT_NEAR(right - left + 1, 27, 2);
}

}  // namespace
}  // namespace pelmora::platform
