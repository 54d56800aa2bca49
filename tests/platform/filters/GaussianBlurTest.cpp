/*
 * Checks gaussianBlur and the blur on FilterImage against Oracle, a direct double-precision
 * Gaussian that uses the same edge rule. The source is a busy premultiplied pattern, and Oracle
 * samples it through a lambda that applies either transparent or replicated edges. The blur is
 * tested in place on whole buffers, between plane rectangles in filter coordinates, and through
 * FilterImage, where the extent grows, clamping makes the result infinite, and a part of a wide
 * blur must match the whole render. Rejected sigmas and 16-bit buffers must leave pixels
 * untouched.
 */
#include "platform/filters/GaussianBlur.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/filters/FilterImage.h"
#include "FilterTestSupport.h"

namespace pelmora::platform {
namespace {

using namespace pelmora::platform::testing;

// A busy premultiplied pattern: hashed colours, alpha from a coarser hash, colour <= alpha.
Pixel8 busy(int x, int y) {
    // Mixes the two coordinates into a 32-bit value; unsigned arithmetic makes the wraparound well
    // defined.
    auto hash = [](int a, int b) { return std::uint32_t(a) * 73856093u ^ std::uint32_t(b) * 19349663u; };
    const std::uint32_t h = hash(x, y) * 2654435761u;
    // The alpha hashes the coarser cell (x / 5, y / 3), so it stays constant over 5-by-3 blocks
    // while the colour changes every pixel.
    const std::uint8_t a = std::uint8_t(hash(x / 5, y / 3) * 2246822519u >> 24);
    // Scaling each hashed colour byte by a / 255 keeps colour at or below alpha: byte 200 under
    // alpha 128 becomes 200 * 128 / 255 = 100.
    auto c = [&](int shift) { return std::uint8_t(((h >> shift) & 0xff) * a / 255); };
    return {c(0), c(8), c(16), a};
}

// The Gaussian blur computed directly in double precision: a normalised kernel truncated
// at `radius`, applied over the plane on which `value` is defined.
struct Oracle {
    // 2 * radius + 1 one-dimensional weights that sum to 1, centred on index radius.
    std::vector<double> weights;
    int radius;

    explicit Oracle(double sigma) {
        // The kernel extends 3 sigma below sigma 5 and 4 sigma from there up: sigma 1.5 gives
        // radius ceil(4.5) = 5 and 11 taps, sigma 8 gives 32 and 65 taps.
        radius = int(std::ceil((sigma < 5 ? 3 : 4) * sigma));
        double sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            weights.push_back(std::exp(-0.5 * i * i / (sigma * sigma)));
            sum += weights.back();
        }
        // Normalising the truncated kernel keeps a flat input flat, which is what the blur is
        // checked against.
        for (double& w : weights) w /= sum;
    }

    template <typename F>
    Pixel8 at(int x, int y, F value) const {
        double acc[4] = {0, 0, 0, 0};
        for (int j = -radius; j <= radius; ++j)
            for (int i = -radius; i <= radius; ++i) {
                const Pixel8 p = value(x + i, y + j);
                // The 2D weight is the product of two 1D weights, so this square window equals a
                // separable Gaussian pass in x then y.
                const double w = weights[std::size_t(i + radius)] * weights[std::size_t(j + radius)];
                acc[0] += w * p.r, acc[1] += w * p.g, acc[2] += w * p.b, acc[3] += w * p.a;
            }
        // Rounded and clamped to bytes like the blur's output, so the tolerance only covers
        // differences in the filtering itself.
        return {level(acc[0]), level(acc[1]), level(acc[2]), level(acc[3])};
    }
};

// The three-box stand-in for larger sigmas stays within a few levels of the true
// Gaussian even on this worst-case pattern; below sigma 5 the kernel is the true one.
int toleranceFor(double sigma) { return sigma < 5 ? 1 : 3; }

TEST(GaussianBlur, MatchesTheTrueGaussianForEveryEdgeRule) {
    const int w = 53, h = 41;
    for (double sigma : {0.6, 1.5, 2.9, 4.8, 5.5, 8.0, 12.0, 20.0, 26.0}) {
        for (BlurEdges edges : {BlurEdges::transparent, BlurEdges::replicate}) {
            const Image source = imageFrom(w, h, busy);
            auto buffer = ImageBuffer::make(w, h);
            // Copies h rows of bytesPerLine bytes in one block starting at row 0, the same layout
            // the source was read from.
            std::memcpy(buffer->row(0), source.row(0), std::size_t(source.bytesPerLine()) * h);
            gaussianBlur(*buffer, sigma, edges);
            const Image blurred = std::move(*buffer).freeze();
            const Oracle oracle(sigma);
            // Mirrors the edge rule: replicate clamps the coordinate onto the nearest edge pixel,
            // and transparent returns a default Pixel8 outside the image.
            auto value = [&](int x, int y) {
                if (edges == BlurEdges::replicate) return busy(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
                return x < 0 || y < 0 || x >= w || y >= h ? Pixel8{} : busy(x, y);
            };
            // After five mismatches the loops stop, so one bad sigma and edge pair does not flood
            // the output; every third row and second column is sampled.
            int failures = 0;
            for (int y = 0; y < h && failures < 5; y += 3)
                for (int x = 0; x < w && failures < 5; x += 2) {
                    // The buffer is read by image row, so the filter-space y is flipped back as
                    // imageFrom wrote it.
                    const Pixel8 got = blurred.pixel(x, h - 1 - y);
                    const auto ok = near(got, oracle.at(x, y, value), toleranceFor(sigma));
                    if (!ok) ++failures;
                    EXPECT_TRUE(ok) << "sigma " << sigma << " replicate " << (edges == BlurEdges::replicate)
                                    << " at " << x << "," << y;
                    // Premultiplied data must keep every colour channel at or below alpha after
                    // blurring.
                    EXPECT_TRUE(got.r <= got.a && got.g <= got.a && got.b <= got.a);
                }
        }
    }
}

TEST(GaussianBlur, AWideBlurSpreadsAStepAsFarAsItsSigma) {
    // An opaque half next to a clear one: across the blurred step, opacity falls from 84 %
    // to 16 % over two sigmas, whichever reductions the blur takes on the way.
    for (double sigma : {8.0, 15.0, 30.0, 45.0, 60.0, 90.0, 160.0}) {
        // Each half is 8 sigma wide, so replicated edges sit far from the step: sigma 8 gives 128
        // columns with the step at x = 64.
        const int w = int(16 * sigma), h = 4;
        auto buffer = ImageBuffer::make(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t v = x < w / 2 ? 255 : 0;
                std::memcpy(buffer->row(y) + 4 * x, std::array<std::uint8_t, 4>{v, v, v, v}.data(), 4);
            }
        gaussianBlur(*buffer, sigma, BlurEdges::replicate);
        const Image blurred = std::move(*buffer).freeze();
        // Scans row 1 from the left for the first column whose alpha drops below the fraction;
        // returns w if none does.
        auto firstBelow = [&](double fraction) {
            int x = 0;
            while (x < w && blurred.pixel(x, 1).a >= fraction * 255) ++x;
            return x;
        };
        // The Gaussian's cumulative curve passes 84 % and 16 % about one sigma either side of the
        // step, so the gap is near 2 sigma: for sigma 8, 16 within 10 % plus 2, that is ±3.6.
        const double spread = firstBelow(0.16) - firstBelow(0.84);
        EXPECT_NEAR(spread, 2 * sigma, 0.1 * 2 * sigma + 2) << "sigma " << sigma;
    }
}

TEST(GaussianBlur, BadSigmaLeavesTheBufferAlone) {
    const Image source = imageFrom(9, 7, busy);
    for (double sigma : {0.0, -2.0, std::nan(""), double(INFINITY)}) {
        auto buffer = ImageBuffer::make(9, 7);
        std::memcpy(buffer->row(0), source.row(0), std::size_t(source.bytesPerLine()) * 7);
        gaussianBlur(*buffer, sigma, BlurEdges::transparent);
        // Covers zero, negative, NaN and infinite sigma, each on a fresh copy of the same source.
        EXPECT_EQ(std::move(*buffer).freeze().qImage(), source.qImage()) << sigma;
    }
    // A 16-bit buffer is not 8-bit pixels: left as it is rather than misread.
    auto deep = ImageBuffer::make(4, 4, PixelDepth::sixteen);
    // Fills the 16-bit buffer through its QImage so there is known content to compare afterwards.
    deep->qImage().fill(QColor(200, 10, 10));
    const QImage before = deep->qImage().copy();
    gaussianBlur(*deep, 2, BlurEdges::transparent);
    EXPECT_EQ(deep->qImage(), before);
    // Zero sigma reaches no pixels, an absurd sigma yields no reach at all, and sigma 20 reaches
    // beyond twice its sigma.
    EXPECT_EQ(gaussianBlurReach(0), 0);
    EXPECT_FALSE(gaussianBlurReach(1e12));
    EXPECT_GT(*gaussianBlurReach(20), 2 * 20);
}

TEST(GaussianBlur, WritesAnyDestinationRectangleFromAnySource) {
    // Source covers (10, 20) ... (40, 45); the destination straddles its corner and
    // reaches beyond it, where the edge rule supplies the pixels.
    const Image source = imageFrom(30, 25, busy);
    // The source sits at filter (10, 20) and spans to (40, 45); the stride is the source's own
    // line length.
    const PixelPlane from{const_cast<std::uint8_t*>(source.row(0)), std::ptrdiff_t(source.bytesPerLine()),
                          {10, 20, 30, 25}};
    for (double sigma : {1.2, 6.0, 24.0}) {
        for (BlurEdges edges : {BlurEdges::transparent, BlurEdges::replicate}) {
            // 24 by 18 pixels at 4 bytes each, covering filter (28, 36) to (52, 54), across the
            // source corner at (40, 45).
            std::vector<std::uint8_t> pixels(24 * 4 * 18);
            const PixelPlane to{pixels.data(), 24 * 4, {28, 36, 24, 18}};
            ASSERT_TRUE(gaussianBlur(from, to, sigma, edges));
            const Oracle oracle(sigma);
            auto value = [&](int x, int y) {
                // Shifts into source-local coordinates before the edge rule, matching the plane's
                // placement at (10, 20).
                x -= 10, y -= 20;
                if (edges == BlurEdges::replicate) return busy(std::clamp(x, 0, 29), std::clamp(y, 0, 24));
                return x < 0 || y < 0 || x >= 30 || y >= 25 ? Pixel8{} : busy(x, y);
            };
            for (int y = 36; y < 54; y += 4)
                for (int x = 28; x < 52; x += 5) {
                    // The plane maps filter coordinates to its bytes, so samples beyond x = 40 or
                    // y = 45 test the edge rule.
                    const std::uint8_t* p = to.pixelAt(x, y);
                    EXPECT_TRUE(near({p[0], p[1], p[2], p[3]}, oracle.at(x, y, value), toleranceFor(sigma)))
                        << sigma << " at " << x << "," << y;
                }
        }
    }
}

TEST(GaussianBlur, FilterImageBlurGrowsTheExtentAndFadesAtTheEdge) {
    const auto image = FilterImage::fromImage(solidImage(30, 20, {255, 255, 255, 255}));
    for (double sigma : {2.0, 5.0}) {
        const auto blurred = image.gaussianBlurred(sigma);
        const int reach = *gaussianBlurReach(sigma);
        // The blurred extent is the input grown by the reach on every side: 30 + 2 * reach wide
        // and 20 + 2 * reach high.
        EXPECT_EQ(blurred.extent(), Rect(-reach, -reach, 30 + 2 * reach, 20 + 2 * reach));
        const Rendered out = render(blurred, blurred.extent());
        const Oracle oracle(sigma);
        auto value = [](int x, int y) {
            return x < 0 || y < 0 || x >= 30 || y >= 20 ? Pixel8{} : Pixel8{255, 255, 255, 255};
        };
        // Points on the edge, just outside, at the top-right corner, in the centre and beyond the
        // corner; outside pixels fade as transparent edges dictate.
        for (auto [x, y] : {std::pair{0, 10}, {-2, 10}, {15, -1}, {29, 19}, {15, 10}, {31, 21}})
            EXPECT_TRUE(near(out.at(x, y), oracle.at(x, y, value), toleranceFor(sigma))) << sigma << ":" << x << "," << y;
    }
}

TEST(GaussianBlur, ClampedBlurKeepsEdgesFullWherverItIsRendered) {
    const Image source = imageFrom(30, 20, busy);
    const auto clamped = FilterImage::fromImage(source).clampedToExtent();
    auto value = [](int x, int y) { return busy(std::clamp(x, 0, 29), std::clamp(y, 0, 19)); };
    for (double sigma : {1.5, 7.0, 14.0}) {
        const Oracle oracle(sigma);
        const auto blurred = clamped.gaussianBlurred(sigma);
        // Clamping repeats edge pixels without bound, so the blur has no finite extent.
        EXPECT_TRUE(blurred.isInfinite());
        // Inside the image, straddling its corner, and wholly outside it.
        for (Rect r : {Rect(0, 0, 30, 20), Rect(20, 12, 25, 20), Rect(-40, 50, 10, 6)}) {
            const Rendered out = render(blurred, r);
            for (int y = int(r.minY()); y < int(r.maxY()); y += 3)
                for (int x = int(r.minX()); x < int(r.maxX()); x += 4)
                    EXPECT_TRUE(near(out.at(x, y), oracle.at(x, y, value), toleranceFor(sigma)))
                        << sigma << " at " << x << "," << y;
        }
        // A uniform image stays uniform right up to its edge once clamped.
        const auto white = FilterImage::fromImage(solidImage(10, 10, {255, 255, 255, 255}));
        // Cropping back to the image keeps only the edge pixels, which stay full because the
        // clamped surround is the same white.
        const Rendered edge = render(white.clampedToExtent().gaussianBlurred(sigma).cropped(white.extent()),
                                     {0, 0, 10, 10});
        EXPECT_EQ(edge.at(0, 0), (Pixel8{255, 255, 255, 255}));
        EXPECT_EQ(edge.at(9, 5), (Pixel8{255, 255, 255, 255}));
    }
}

TEST(GaussianBlur, AnyRectangleOfAWideBlurHoldsThePixelsOfTheWholeRender) {
    // Wide blurs run on a reduced copy; a rectangle starting off the reduction's grid must
    // still be reduced on the grid the whole render uses, or a band's pixels would differ.
    const Image source = imageFrom(120, 90, busy);
    const auto image = FilterImage::fromImage(source);
    for (double sigma : {12.0, 26.0}) {
        // Clamping before blurring and cropping after keeps the whole render and every part over
        // the same finite, fully defined area.
        const auto blurred = image.clampedToExtent().gaussianBlurred(sigma).cropped(image.extent());
        const Rendered whole = render(blurred, image.extent());
        for (Rect part : {Rect(13, 7, 50, 40), Rect(1, 61, 117, 29), Rect(70, 3, 9, 83)}) {
            const Rendered out = render(blurred, part);
            int differing = 0;
            for (int y = int(part.minY()); y < int(part.maxY()); ++y)
                for (int x = int(part.minX()); x < int(part.maxX()); ++x) differing += out.at(x, y) != whole.at(x, y);
            EXPECT_EQ(differing, 0) << sigma << " over " << part.minX() << "," << part.minY();
        }
    }
}

}  // namespace
}  // namespace pelmora::platform
