#include <cmath>
#include <functional>
#include <string>

#include <QPainter>
#include <gtest/gtest.h>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/GraphicsTestSupport.h"
#include "platform/image/ImageCrop.h"

namespace pelmora::platform {
namespace {

using namespace testing_support;

const Pixel8 R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255}, W{255, 255, 255, 255};

// The quadrant colour at a point of the upright picture of a side of `side` pixels.
Pixel8 quadrantAt(double x, double yUp, double side) {
    const bool top = yUp >= side / 2, left = x < side / 2;
    return top ? (left ? R : G) : (left ? B : W);
}

TEST(GraphicsImage, DrawsImagesUpright) {
    const Image fixture = quadrants();
    GraphicsContext same = context(4, 4);
    same.drawImage(fixture, {0, 0, 4, 4});
    const Image out = image(same);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(out.pixel(x, y), fixture.pixel(x, y)) << x << "," << y;

    // Into the bottom-right quarter of a larger bitmap, and doubled under a transform.
    GraphicsContext moved = context(8, 8);
    moved.drawImage(fixture, {4, 0, 4, 4});
    const Image placed = image(moved);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 4 && y < 4;
            EXPECT_EQ(at(placed, x, y), inside ? quadrantAt(x - 4, y, 4) : Pixel8{}) << x << "," << y;
        }

    GraphicsContext scaled = context(12, 12);
    scaled.setInterpolationQuality(InterpolationQuality::none);
    scaled.translate(2, 1);
    scaled.scale(2, 2);
    scaled.drawImage(fixture, {0, 0, 4, 4});  // device (2, 1) to (10, 9)
    const Image big = image(scaled);
    for (int y = 1; y < 9; ++y)
        for (int x = 2; x < 10; ++x) EXPECT_EQ(at(big, x, y), quadrantAt(x - 2, y - 1, 8)) << x << "," << y;
    EXPECT_EQ(at(big, 1, 1), Pixel8{});
    EXPECT_EQ(at(big, 2, 9), Pixel8{});
}

TEST(GraphicsImage, InterpolationFollowsTheQuality) {
    auto buffer = ImageBuffer::make(2, 1);
    std::fill_n(buffer->row(0) + 4, 4, 255);  // black-transparent, then white
    const Image pair = std::move(*buffer).freeze();
    GraphicsContext nearest = context(8, 1);
    nearest.setInterpolationQuality(InterpolationQuality::none);
    nearest.drawImage(pair, {0, 0, 8, 1});
    const Image hard = image(nearest);
    EXPECT_EQ(at(hard, 3, 0), Pixel8{});
    EXPECT_EQ(at(hard, 4, 0), W);
    GraphicsContext smooth = context(8, 1);
    smooth.setInterpolationQuality(InterpolationQuality::low);
    smooth.drawImage(pair, {0, 0, 8, 1});
    // Pixel 3's centre, 3.5, is 0.875 in source units: 0.375 of the way from the first
    // source pixel's centre to the second's.
    EXPECT_TRUE(near(at(image(smooth), 3, 0), premultiplied(1, 1, 1, 0.375), 2));
}

// Vertical stripes: every eighth column opaque white, the rest black (or transparent).
Image stripes(int width, int height, std::uint8_t blackAlpha = 255) {
    auto buffer = ImageBuffer::make(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = buffer->row(y) + 4 * x;
            const std::uint8_t v = x % 8 == 0 ? 255 : 0;
            px[0] = px[1] = px[2] = v;
            px[3] = v ? 255 : blackAlpha;
        }
    return std::move(*buffer).freeze();
}

TEST(GraphicsImage, StrongDownscalesAverageWhereQtsBilinearSkipsPixels) {
    const Image source = stripes(64, 64);
    const double average = 1.0 / 8;  // each eight source columns hold one white
    QImage plain(8, 8, QImage::Format_RGBA8888_Premultiplied);
    plain.fill(0);
    {
        QPainter p(&plain);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, 8, 8), source.qImage());
    }
    EXPECT_EQ(qRed(plain.pixel(3, 3)), 0);  // bilinear at 1/8 sees two black columns

    struct Case { InterpolationQuality quality; bool averaged; };
    for (const Case c : {Case{InterpolationQuality::high, true}, Case{InterpolationQuality::medium, true},
                         Case{InterpolationQuality::low, false}}) {
        GraphicsContext ctx = context(8, 8);
        ctx.setInterpolationQuality(c.quality);
        ctx.drawImage(source, {0, 0, 8, 8});
        const Image out = image(ctx);
        for (int x = 0; x < 8; ++x) {
            if (c.averaged) EXPECT_TRUE(near(at(out, x, 4), premultiplied(average, average, average, 1), 2)) << x;
            else EXPECT_EQ(at(out, x, 4).r, 0) << x;
        }
    }
    // Averaging is done on premultiplied pixels: transparent columns add nothing, not black.
    GraphicsContext clear = context(8, 8);
    clear.drawImage(stripes(64, 64, 0), {0, 0, 8, 8});
    EXPECT_TRUE(near(at(image(clear), 2, 2), premultiplied(1, 1, 1, average), 2));
    // Shrinking one side only, and under a transform that does the shrinking.
    GraphicsContext wide = context(8, 64);
    wide.scale(0.5, 1);
    wide.drawImage(source, {0, 0, 16, 64});
    EXPECT_TRUE(near(at(image(wide), 5, 30), premultiplied(average, average, average, 1), 2));
}

TEST(GraphicsImage, TilesRepeatUprightFromTheTileRect) {
    const Image fixture = quadrants();
    GraphicsContext ctx = context(10, 6);
    ctx.drawTiledImage(fixture, {0, 0, 4, 4});
    const Image out = image(ctx);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(at(out, x, y), quadrantAt(x % 4, y % 4, 4)) << x << "," << y;

    GraphicsContext cells = context(10, 10);
    cells.setInterpolationQuality(InterpolationQuality::none);
    cells.drawTiledImage(fixture, {1, 2, 8, 8});  // each image pixel covers 2 × 2, offset by (1, 2)
    const Image doubled = image(cells);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(at(doubled, x, y), quadrantAt((x + 7) % 8, (y + 6) % 8, 8)) << x << "," << y;
}

// One QPainter over the whole bitmap, set up as a context sets up its own: rows top first
// under a user space with y up, antialiased.
Image onePainter(int width, int height, const std::function<void(QPainter&)>& draw) {
    auto buffer = ImageBuffer::make(width, height);
    {
        QPainter p(&buffer->qImage());
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setWorldTransform(QTransform(1, 0, 0, -1, 0, height));
        draw(p);
    }
    return std::move(*buffer).freeze();
}

int differingPixels(const Image& a, const Image& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// From a million pixels on, fills, tiles and images are painted a band of rows at a time on
// every core, each band by a painter of its own with the clips replayed; each pixel must come
// out as one painter over the whole bitmap gives it: under a transform, clips with soft edges,
// a blend mode, an alpha, with or without interpolation.
TEST(GraphicsImage, LargeDrawingsSharedBetweenCoresGiveThePixelsOfOnePainter) {
    constexpr int width = 1300, height = 1100;
    const Image fixture = quadrants();
    const QImage source = fixture.qImage();
    const Path rounded = Path::roundedRect({20.5, 10.25, 1250, 1060}, 140, 140);
    const Path ellipse = Path::ellipse({-50, 30.3, 1200, 900});
    const Rect picture{-1.3, 0.7, 760, 700}, tile{1, 2, 6, 6};  // the picture: 1,140 x 1,050 pixels
    enum class Drawing { image, tiles, fill };
    struct Case {
        Drawing drawing;
        InterpolationQuality quality;
        bool clipped;
    };
    const Case cases[] = {
        {Drawing::image, InterpolationQuality::none, false}, {Drawing::image, InterpolationQuality::high, false},
        {Drawing::image, InterpolationQuality::none, true},  {Drawing::image, InterpolationQuality::high, true},
        {Drawing::tiles, InterpolationQuality::none, false}, {Drawing::tiles, InterpolationQuality::high, true},
        {Drawing::fill, InterpolationQuality::none, false},  {Drawing::fill, InterpolationQuality::none, true},
    };
    const char* names[] = {"image", "tiles", "fill"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(names[int(c.drawing)]) + (c.quality == InterpolationQuality::none ? "" : ", smooth") +
                     (c.clipped ? ", clipped" : ""));
        const bool smooth = c.quality != InterpolationQuality::none;
        GraphicsContext ctx = context(width, height);
        ctx.setFillColor({0.2, 0.4, 0.6, 1});
        ctx.fillRect({0, 0, 700, height});
        if (c.clipped) ctx.clip(rounded);
        ctx.translate(3, 5);
        ctx.scale(1.5, 1.5);
        if (c.clipped) ctx.clipToRect({0, 0, 800.5, 720});
        ctx.setInterpolationQuality(c.quality);
        ctx.setBlendMode(BlendMode::sourceAtop);
        ctx.setAlpha(0.6);
        ctx.setFillColor({0.9, 0.1, 0.3, 0.8});
        switch (c.drawing) {
            case Drawing::image: ctx.drawImage(fixture, picture); break;
            case Drawing::tiles: ctx.drawTiledImage(fixture, tile); break;
            case Drawing::fill: ctx.fillPath(ellipse); break;
        }
        const Image banded = image(ctx);

        const Image whole = onePainter(width, height, [&](QPainter& p) {
            p.fillRect(QRectF(0, 0, 700, height), QColor::fromRgbF(0.2f, 0.4f, 0.6f));
            if (c.clipped) p.setClipPath(rounded.toQPainterPath());
            p.translate(3, 5);
            p.scale(1.5, 1.5);
            if (c.clipped) p.setClipPath(Path::rect({0, 0, 800.5, 720}).toQPainterPath(), Qt::IntersectClip);
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            p.setOpacity(0.6);
            p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            switch (c.drawing) {
                case Drawing::image:
                    p.translate(picture.minX(), picture.maxY());
                    p.scale(1, -1);
                    p.drawImage(QRectF(0, 0, picture.width(), picture.height()), source, QRectF(source.rect()));
                    break;
                case Drawing::tiles: {
                    QBrush brush(source);
                    brush.setTransform(QTransform(tile.width() / source.width(), 0, 0, -tile.height() / source.height(),
                                                  tile.minX(), tile.maxY()));
                    // Over what the clip leaves of the bitmap, as a context fills tiles.
                    QRectF drawable(0, 0, width, height);
                    if (c.clipped) drawable &= p.worldTransform().mapRect(p.clipBoundingRect());
                    p.fillRect(p.worldTransform().inverted().mapRect(drawable), brush);
                    break;
                }
                case Drawing::fill:
                    p.fillPath(ellipse.toQPainterPath(), QColor::fromRgbF(0.9f, 0.1f, 0.3f, 0.8f));
                    break;
            }
        });
        EXPECT_EQ(differingPixels(banded, whole), 0);
        if (c.drawing != Drawing::tiles || smooth) continue;
        // Where the tiles fall, in the first and last bands: a tile is 9 pixels wide and
        // high from 3 + 1.5 = 4.5 across and 5 + 3 = 8 up (pixels chosen clear of the
        // quadrants' edges); beyond the painted part nothing is drawn.
        const Pixel8 under = premultiplied(0.2, 0.4, 0.6, 1);
        for (const int x : {7, 12})
            for (const int yUp : {0, 4, height - 5, height - 2}) {
                const Pixel8 over = quadrantAt(std::fmod(x + 0.5 - 4.5 + 900, 9.0), std::fmod(yUp + 0.5 - 8 + 900, 9.0), 9);
                auto mix = [](int a, int b) { return std::uint8_t(std::lround(a * 0.6 + b * 0.4)); };
                const Pixel8 expected{mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), 255};
                EXPECT_TRUE(near(at(banded, x, yUp), expected, 1)) << x << "," << yUp;
                EXPECT_EQ(at(banded, 900, yUp), Pixel8{}) << yUp;
            }
    }
}

TEST(GraphicsImage, ImagesTakeAlphaAndBlendMode) {
    const Image fixture = quadrants();
    GraphicsContext ctx = context(4, 4);
    ctx.setFillColor({0, 0, 0, 1});
    ctx.fillRect({0, 0, 2, 4});
    ctx.setBlendMode(BlendMode::sourceAtop);
    ctx.setAlpha(0.5);
    ctx.drawImage(fixture, {0, 0, 4, 4});
    const Image out = image(ctx);
    EXPECT_TRUE(near(at(out, 0, 3), {128, 0, 0, 255}, 1));  // red at half over black
    EXPECT_TRUE(near(at(out, 0, 0), {0, 0, 128, 255}, 1));
    EXPECT_EQ(at(out, 3, 3), Pixel8{});                   // no canvas there
}

TEST(GraphicsImage, CropsCountFromTheTopLeftAndRoundOutward) {
    const Image fixture = quadrants();
    struct Case { Rect rect; int width, height; Pixel8 topLeft, bottomRight; };
    const Case cases[] = {
        {{0, 0, 2, 2}, 2, 2, R, R},
        {{1.5, 2.2, 1, 1}, 2, 2, B, W},   // rounds out to (1, 2, 2, 2)
        {{3, 3, 10, 10}, 1, 1, W, W},     // cut to the image
        {{-5, 0, 6, 1}, 1, 1, R, R},
    };
    for (const Case& c : cases) {
        const auto crop = croppedImage(fixture, c.rect);
        ASSERT_TRUE(crop);
        EXPECT_EQ(crop->width(), c.width);
        EXPECT_EQ(crop->height(), c.height);
        EXPECT_EQ(crop->pixel(0, 0), c.topLeft);
        EXPECT_EQ(crop->pixel(c.width - 1, c.height - 1), c.bottomRight);
    }
    EXPECT_TRUE(croppedImage(fixture, {0, 0, 4, 4})->isSameObject(fixture));
    EXPECT_FALSE(croppedImage(fixture, {4, 0, 2, 2}));
    EXPECT_FALSE(croppedImage(fixture, {1, 1, 0, 2}));
    EXPECT_FALSE(croppedImage(fixture, {std::nan(""), 0, 2, 2}));
    EXPECT_FALSE(croppedImage(Image(), {0, 0, 2, 2}));
}

}  // namespace
}  // namespace pelmora::platform
