/*
 * Checks how a RenderRequest picks its render scale: fitScale gives the scale at which a canvas
 * built from given settings fits the bounds, and scale() turns that into the used scale, clamped
 * between 0.1 and 2 and, when the shot size is kept with heavy padding, set on a ladder of powers
 * of scaleStep. The cases pin worked numbers for a 1000 × 600 shot whose canvas at scale 1 is 1404
 * × 1004. They also cover the fallback to exactly 1 for requests that cannot be measured, and the
 * step size of the ladder.
 */
#include "render/RenderRequest.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "render/GeometryPrinting.h"

#include "render/RenderLane.h"   // compiled here; the editor drives the lanes

namespace pelmora {
namespace {

using platform::Image;
using platform::Size;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A frozen image of the given size; these tests rely only on its dimensions.
Image blank(int width, int height) {
    auto buffer = platform::ImageBuffer::make(width, height);
    EXPECT_TRUE(buffer.has_value());
    return std::move(*buffer).freeze();
}

// The worked example: its canvas at scale 1 is 1404 × 1004, the shot alone 1000 × 600.
BeautifySettings example(double padding = 0.1) {
    BeautifySettings s;
    s.padding = padding;
    s.shadow = {0.45, 0.05, 0.022};
    s.tilt = TiltSettings::flat();
    return s;
}

RenderRequest request(Size bounds, bool keepsShotSize, double padding = 0.1) {
    // Static, so it is built once and every request built here shares the same 1000 × 600 shot.
    static const Image shot = blank(1000, 600);
    return {shot, example(padding), bounds, 7, keepsShotSize};
}

TEST(RenderRequest, ScaleOfTheWorkedExamples) {
    struct Case { const char* name; RenderRequest r; double scale; };
    // Keeping the shot size in 1600 × 1000 gives 1.6, the shot alone's fit, min(1600/1000,
    // 1000/600). That is within twice the canvas fit of 1000/1004. With padding 1 the canvas fit
    // drops to 1000/2804 ≈ 0.357, 1.6 is past twice that, and the scale steps down to 0.5.
    const Case cases[] = {
        {"quick render fits the width", request({800, inf}, false), 800.0 / 1404},
        {"shot size kept within twice the fit", request({1600, 1000}, true), 1.6},
        {"large padding steps on the ladder", request({1600, 1000}, true, 1), 0.5},
        {"large bounds stop at 2", request({5000, inf}, false), 2},
        {"the shot alone stops at 2 too", request({5000, inf}, true), 2},
        {"zero bounds stop at 0.1", request({0, inf}, false), 0.1},
        {"zero bounds keeping the shot", request({0, 0}, true), 0.1},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.r.scale(), c.scale, 1e-12) << c.name;
}

// fitScale takes the smaller ratio of bounds to canvas. For 1600 × 1000 against 1404 × 1004 the
// height wins, giving 1000/1004.
TEST(RenderRequest, FitScaleOfTheCanvas) {
    EXPECT_NEAR(request({1600, 1000}, true).fitScale(example()), 1000.0 / 1004, 1e-15);
    EXPECT_NEAR(request({1600, 1000}, true, 1).fitScale(example(1)), 1000.0 / 2804, 1e-15);
    // The settings given, not the request's own.
    BeautifySettings bare = example();
    bare.padding = 0;
    bare.shadow = {0, 0, 0};
    // With no padding and no shadow the canvas is the shot itself, so the fit is min(1600/1000,
    // 1000/600) = 1.6.
    EXPECT_NEAR(request({1600, 1000}, true).fitScale(bare), 1.6, 1e-15);
    // A zero width gives a fit of exactly 0, which scale() raises to 0.1 as in the cases above.
    EXPECT_EQ(request({0, inf}, false).fitScale(example()), 0);
}

// A missing source, a canvas too large at scale 1, and negative, infinite or NaN bounds all make
// both fitScale and scale return exactly 1.
TEST(RenderRequest, UnmeasurableRequestsRenderAtOne) {
    const BeautifySettings s = example();
    struct Case { const char* name; RenderRequest r; };
    const Case cases[] = {
        {"no source", {Image{}, s, {800, inf}, 1, false}},
        {"canvas past the limit at scale 1", {blank(30000, 4), s, {800, inf}, 1, false}},
        {"negative bounds", request({-10, inf}, false)},
        {"infinite bounds", request({inf, inf}, true)},
        {"NaN width", request({nan, inf}, true)},
        {"NaN height", request({800, nan}, false)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.r.fitScale(c.r.settings), 1) << c.name;
        EXPECT_EQ(c.r.scale(), 1) << c.name;
    }
}

TEST(RenderRequest, FitOfZeroWithRoomForTheShotGivesTheSmallestScale) {
    // Bounds so small that the whole canvas fits at scale 0 while the shot alone fits at a
    // denormal scale above 0: the ladder then takes ln 0 and must still give 0.1.
    const double tiny = 1500 * std::numeric_limits<double>::denorm_min();
    const RenderRequest r = request({tiny, inf}, true, 1);
    // tiny divided by the padded canvas size rounds to 0, while tiny over the shot's 1000 stays a
    // denormal above 0.
    ASSERT_EQ(r.fitScale(r.settings), 0);
    BeautifySettings bare = r.settings;
    bare.padding = 0;
    bare.shadow = {0, 0, 0};
    ASSERT_GT(r.fitScale(bare), 0);
    EXPECT_EQ(r.scale(), 0.1);
}

TEST(RenderRequest, GrowingPaddingMovesTheScaleInStepsOfRootTwo) {
    for (double padding = 0.6; padding <= 1.0; padding += 0.05) {
        const RenderRequest r = request({1600, 1000}, true, padding);
        const double fit = r.fitScale(r.settings);
        const double scale = r.scale();
        // Logarithm of the scale in base scaleStep; an integer result means the scale sits on the
        // ladder.
        const double exponent = std::log(scale) / std::log(RenderRequest::scaleStep);
        EXPECT_NEAR(exponent, std::round(exponent), 1e-9) << padding;
        // The scale is the lowest ladder step not below the fit, with 1e-12 of slack for rounding.
        EXPECT_GE(scale, fit * (1 - 1e-12)) << padding;
        EXPECT_LT(scale, fit * RenderRequest::scaleStep) << padding;
    }
}

}  // namespace
}  // namespace pelmora
