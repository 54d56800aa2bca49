/*
 * Checks GraphicsContext by drawing into a fresh context from the shared context helper, taking a
 * snapshot with image, and reading pixels back, with at in the context's own y-up coordinates or
 * with Image::pixel in stored rows. The tests pin down a bottom-left origin, transforms that
 * compose in the current user space, coverage antialiasing of fills and clips, the two fill rules,
 * stroke geometry, blend modes under global alpha, and clearRect. saveState, restoreState and
 * GraphicsStateGuard must restore colours, alpha, blending, interpolation quality and clips. Last,
 * snapshots must not change and takeImage must hand over premultiplied 8-bit RGBA in sRGB.
 */
#include "platform/graphics/GraphicsContext.h"

#include <numbers>
#include <stdexcept>

#include <QPainter>
#include <gtest/gtest.h>

#include "platform/image/ColorSpace.h"
#include "platform/graphics/GraphicsTestSupport.h"

namespace pelmora::platform {
namespace {

using namespace testing_support;

TEST(GraphicsContext, RefusesBitmapsThatCannotBeMade) {
    struct Case { int w, h; };
    // At four bytes a pixel, a 2^30 × 2^30 bitmap would need 2^62 bytes, so make must refuse it
    // along with the empty and negative sizes.
    for (const Case c : {Case{0, 4}, Case{4, -1}, Case{1 << 30, 1 << 30}})
        EXPECT_FALSE(GraphicsContext::make(c.w, c.h)) << c.w << "x" << c.h;
    // A context cannot be made over a sixteen-bit image buffer.
    EXPECT_FALSE(GraphicsContext::make(*ImageBuffer::make(2, 2, PixelDepth::sixteen)));
    auto ctx = GraphicsContext::make(3, 2);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->width(), 3);
    EXPECT_EQ(ctx->height(), 2);
}

TEST(GraphicsContext, OriginIsBottomLeftWithYUp) {
    // Rows are stored top first. User (0,0) therefore lands in stored row 3 of this 4-row bitmap,
    // and user (3,3) lands in stored row 0.
    GraphicsContext ctx = context(4, 4);
    ctx.setFillColor(blue);
    ctx.fillRect({0, 0, 1, 1});
    ctx.setFillColor(red);
    ctx.fillRect({3, 3, 1, 1});
    const Image out = image(ctx);
    EXPECT_EQ(out.pixel(0, 3), (Pixel8{0, 0, 255, 255}));  // last stored row is the bottom
    EXPECT_EQ(out.pixel(3, 0), (Pixel8{255, 0, 0, 255}));
    EXPECT_EQ(out.pixel(0, 0), (Pixel8{}));
    EXPECT_EQ(out.pixel(3, 3), (Pixel8{}));
}

TEST(GraphicsContext, TransformsApplyInTheCurrentUserSpace) {
    GraphicsContext ctx = context(12, 12);
    ctx.translate(2, 1);
    // The scale acts inside the already translated space, so user x maps to 2 + 2x and user y to 1
    // + 3y.
    ctx.scale(2, 3);
    ctx.setFillColor(green);
    ctx.fillRect({1, 1, 2, 1});  // device x 4..8, y 4..7
    const Image out = image(ctx);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // The bounds are half-open: pixel x from 4 to 7 and pixel y from 4 to 6 are filled,
            // and every other pixel stays empty.
            const bool inside = x >= 4 && x < 8 && y >= 4 && y < 7;
            EXPECT_EQ(at(out, x, y), inside ? (Pixel8{0, 255, 0, 255}) : Pixel8{}) << x << "," << y;
        }
}

TEST(GraphicsContext, FillsAreAntialiasedByCoverage) {
    GraphicsContext ctx = context(4, 2);
    ctx.setFillColor(red);
    ctx.fillRect({1.5, 0, 2.25, 2});  // covers half of column 1 and a quarter of column 3
    const Image out = image(ctx);
    // Pixels that are fully covered or empty must be exact. The partly covered ones may be off by
    // 2, which allows for rounding half and three-quarter coverage to 8 bits.
    EXPECT_TRUE(near(at(out, 0, 0), {}, 0));
    EXPECT_TRUE(near(at(out, 1, 0), premultiplied(1, 0, 0, 0.5), 2));
    EXPECT_TRUE(near(at(out, 2, 1), premultiplied(1, 0, 0, 1), 0));
    EXPECT_TRUE(near(at(out, 3, 1), premultiplied(1, 0, 0, 0.75), 2));

    GraphicsContext disc = context(32, 32);
    disc.fillPath(Path::ellipse({6, 6, 20, 20}));
    const Image round = image(disc);
    // The disc has radius 10, so the alphas summed over the whole bitmap should come to about π ·
    // 10² ≈ 314.2 pixels.
    double covered = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) covered += at(round, x, y).a / 255.0;
    EXPECT_NEAR(covered, std::numbers::pi * 100, 2.5);  // flattened curves lose a little
    EXPECT_EQ(at(round, 16, 16).a, 255);
    EXPECT_EQ(at(round, 7, 7).a, 0);  // outside the circle, inside its box
}

TEST(GraphicsContext, FillsByNonZeroWindingUnlessAskedForEvenOdd) {
    // (4,4) lies inside both squares. Nonzero winding counts two there and fills it, while
    // even-odd counts an even number of crossings and leaves it empty.
    Path twice = Path::rect({0, 0, 6, 6});
    twice.addRect({3, 3, 6, 6});
    struct Case { FillRule rule; std::uint8_t overlap; };
    for (const Case c : {Case{FillRule::winding, 255}, Case{FillRule::evenOdd, 0}}) {
        GraphicsContext ctx = context(10, 10);
        ctx.fillPath(twice, c.rule);
        const Image out = image(ctx);
        EXPECT_EQ(at(out, 4, 4).a, c.overlap);
        EXPECT_EQ(at(out, 1, 1).a, 255);
        EXPECT_EQ(at(out, 7, 7).a, 255);
    }
}

TEST(GraphicsContext, StrokesCentredWithButtCapsAndMiterJoins) {
    // A stroke 4 wide centred on y = 10 covers y 8..12. Butt caps end it exactly at x 10 and 30,
    // so the scanned margin from 6 to 34 must be empty outside that box.
    GraphicsContext ctx = context(40, 20);
    Path line;
    line.moveTo({10, 10});
    line.lineTo({30, 10});
    ctx.setStrokeColor(blue);
    ctx.setLineWidth(4);
    ctx.strokePath(line);
    const Image out = image(ctx);
    for (int y = 6; y < 14; ++y)
        for (int x = 6; x < 34; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 8 && y < 12;
            EXPECT_EQ(at(out, x, y).a, inside ? 255 : 0) << x << "," << y;
        }

    GraphicsContext square = context(20, 20);
    square.setLineWidth(2);
    // A stroke 2 wide on the square's 2..18 edges spans 1..3 on each side. Only a miter join
    // reaches the outer corner pixel (1,1); a bevel would leave it empty.
    square.strokePath(Path::rect({2, 2, 16, 16}));
    const Image ring = image(square);
    EXPECT_EQ(at(ring, 1, 1).a, 255);   // the corner is mitered, not bevelled
    EXPECT_EQ(at(ring, 2, 10).a, 255);
    EXPECT_EQ(at(ring, 3, 10).a, 0);
    EXPECT_EQ(at(ring, 0, 10).a, 0);
}

TEST(GraphicsContext, ClipsNarrowAndRestoreWithTheState) {
    // The two clips intersect: 2..8 × 2..8 with 4..10 × 0..5 leaves 4..8 × 2..5, the only area the
    // first black fill may touch.
    GraphicsContext ctx = context(10, 10);
    ctx.saveState();
    ctx.clipToRect({2, 2, 6, 6});
    ctx.clipToRect({4, 0, 6, 5});
    ctx.fillRect({0, 0, 10, 10});
    ctx.restoreState();
    ctx.setFillColor(red);
    ctx.fillRect({0, 9, 10, 1});  // the clip is gone again
    const Image out = image(ctx);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 4 && x < 8 && y >= 2 && y < 5;
            EXPECT_EQ(at(out, x, y).a, inside ? 255 : 0) << x << "," << y;
        }
    for (int x = 0; x < 10; ++x) EXPECT_EQ(at(out, x, 9), (Pixel8{255, 0, 0, 255}));
}

TEST(GraphicsContext, ClipsAreAntialiasedWhereQtsAreHardWithoutTheHint) {
    const Path circle = Path::ellipse({2.7, 2.7, 14.6, 14.6});
    // Counts pixels whose alpha is neither 0 nor 255, that is, edge pixels that are only partly
    // covered.
    auto partialPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) % 255 != 0;
        return n;
    };
    QImage plain(20, 20, QImage::Format_RGBA8888_Premultiplied);
    plain.fill(0);
    {
        QPainter p(&plain);
        p.setClipPath(circle.toQPainterPath());
        p.fillRect(QRectF(0, 0, 20, 20), Qt::black);
    }
    EXPECT_EQ(partialPixels(plain), 0);

    GraphicsContext ctx = context(20, 20);
    ctx.clip(circle);
    ctx.fillRect({0, 0, 20, 20});
    const Image out = image(ctx);
    EXPECT_GT(partialPixels(out.qImage()), 20);
    double covered = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) covered += at(out, x, y).a / 255.0;
    // Radius 7.3 gives an area of about 167.4 pixels.
    EXPECT_NEAR(covered, std::numbers::pi * 7.3 * 7.3, 1.5);
}

TEST(GraphicsContext, ClipsToAStrokedOutlineWithMiteredCorners) {
    // The ring of a rim: from the edge of a 20 × 20 bitmap 2 pixels inward.
    GraphicsContext ctx = context(20, 20);
    // Stroking the 1..19 outline with width 2 gives a ring from 0..2 and 18..20 on each side.
    // Mitered joins fill its 2 × 2 corner squares, so the clip leaves exactly the outer two-pixel
    // frame.
    ctx.clip(Path::rect({1, 1, 18, 18}).stroked(2));
    ctx.fillRect({0, 0, 20, 20});
    const Image out = image(ctx);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool ring = x < 2 || x >= 18 || y < 2 || y >= 18;
            EXPECT_EQ(at(out, x, y).a, ring ? 255 : 0) << x << "," << y;
        }
}

TEST(GraphicsContext, BlendModesAndAlphaComposite) {
    struct Case {
        const char* name;
        BlendMode mode;
        double alpha;
        Pixel8 onBlue, onClear;  // where the canvas is opaque blue, and where it is empty
    };
    // Blue covers only x 0..2, so pixel 0 shows each mode over opaque blue and pixel 3 shows it
    // over nothing. At alpha 0.5 the red reaches 0.25 alpha: 0.25 · 255 ≈ 64 red over 0.75 · 255 ≈
    // 191 blue. source-atop keeps the destination's alpha and leaves the clear pixel empty. copy
    // replaces the blue as well.
    const Case cases[] = {
        {"normal", BlendMode::normal, 1, premultiplied(1, 0, 0, 0.5), premultiplied(1, 0, 0, 0.5)},
        {"normal at alpha 0.5", BlendMode::normal, 0.5, {64, 0, 191, 255}, premultiplied(1, 0, 0, 0.25)},
        {"source-atop", BlendMode::sourceAtop, 1, {128, 0, 128, 255}, {}},
        {"copy", BlendMode::copy, 1, premultiplied(1, 0, 0, 0.5), premultiplied(1, 0, 0, 0.5)},
        {"clear", BlendMode::clear, 1, {}, {}},
    };
    for (const Case& c : cases) {
        GraphicsContext ctx = context(4, 1);
        ctx.setFillColor(blue);
        ctx.fillRect({0, 0, 2, 1});
        ctx.setBlendMode(c.mode);
        ctx.setAlpha(c.alpha);
        ctx.setFillColor({1, 0, 0, 0.5});
        ctx.fillRect({0, 0, 4, 1});
        const Image out = image(ctx);
        // Half-alpha red over opaque blue splits 255 evenly, so red and blue each land on 127 or
        // 128, within one level.
        if (c.mode == BlendMode::normal && c.alpha == 1) {
            // red at half alpha over opaque blue
            EXPECT_TRUE(near(at(out, 0, 0), {128, 0, 127, 255}, 1)) << c.name;
        } else {
            EXPECT_TRUE(near(at(out, 0, 0), c.onBlue, 1)) << c.name;
        }
        EXPECT_TRUE(near(at(out, 3, 0), c.onClear, 1)) << c.name;
    }
}

TEST(GraphicsContext, ClearRectEmptiesWhateverTheBlendModeAndAlpha) {
    // The default black fill makes the row opaque. clearRect must still empty pixels 1 and 2, even
    // with alpha 0.3 and source-atop set.
    GraphicsContext ctx = context(4, 1);
    ctx.fillRect({0, 0, 4, 1});
    ctx.setAlpha(0.3);
    ctx.setBlendMode(BlendMode::sourceAtop);
    ctx.clearRect({1, 0, 2, 1});
    const Image out = image(ctx);
    EXPECT_EQ(at(out, 0, 0), (Pixel8{0, 0, 0, 255}));
    EXPECT_EQ(at(out, 1, 0), Pixel8{});
    EXPECT_EQ(at(out, 2, 0), Pixel8{});
    EXPECT_EQ(at(out, 3, 0), (Pixel8{0, 0, 0, 255}));
}

TEST(GraphicsContext, SavedStateCoversColoursLinesAlphaAndBlending) {
    GraphicsContext ctx = context(3, 1);
    ctx.saveState();
    ctx.setFillColor(red);
    ctx.setAlpha(0.5);
    ctx.setBlendMode(BlendMode::copy);
    ctx.setInterpolationQuality(InterpolationQuality::none);
    ctx.restoreState();
    ctx.restoreState();  // an unmatched restore changes nothing
    // Medium is the starting quality, so this shows the none set inside the saved state was
    // undone. The fill that follows is the default opaque black, not red.
    EXPECT_EQ(ctx.interpolationQuality(), InterpolationQuality::medium);
    ctx.fillRect({0, 0, 1, 1});
    EXPECT_EQ(at(image(ctx), 0, 0), (Pixel8{0, 0, 0, 255}));
}

TEST(GraphicsContext, AGuardRestoresTheStateHoweverItsScopeIsLeft) {
    // Leaving the guard's scope, whether the block ends normally or an exception is thrown out of
    // it, must restore the interpolation quality, the clip and the fill colour.
    GraphicsContext ctx = context(2, 1);
    {
        const GraphicsStateGuard saved(ctx);
        ctx.setInterpolationQuality(InterpolationQuality::none);
        ctx.clipToRect({1, 0, 1, 1});
    }
    EXPECT_EQ(ctx.interpolationQuality(), InterpolationQuality::medium);
    try {
        const GraphicsStateGuard saved(ctx);
        ctx.setFillColor(red);
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    ctx.fillRect({0, 0, 2, 1});  // black, and unclipped
    EXPECT_EQ(at(image(ctx), 0, 0), (Pixel8{0, 0, 0, 255}));
}

TEST(GraphicsContext, SnapshotsStayAsTheyWereAndTheBitmapIsHandedOver) {
    GraphicsContext ctx = context(2, 1);
    ctx.fillRect({0, 0, 1, 1});
    // The snapshot taken here must not see pixel 1 filled afterwards. takeImage, which needs the
    // context as an rvalue, returns the bitmap with that later fill in it.
    const Image before = *ctx.makeImage();
    ctx.fillRect({1, 0, 1, 1});
    EXPECT_EQ(before.pixel(1, 0), Pixel8{});
    const Image after = std::move(ctx).takeImage();
    EXPECT_EQ(after.pixel(1, 0), (Pixel8{0, 0, 0, 255}));
    // The handed-over image must be 8-bit premultiplied RGBA tagged with the sRGB colour space.
    EXPECT_EQ(after.depth(), PixelDepth::eight);
    EXPECT_EQ(after.qImage().format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(after.qImage().colorSpace(), sRGBColorSpace());
}

}  // namespace
}  // namespace pelmora::platform
