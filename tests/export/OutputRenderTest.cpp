/*
 * Tests renderForOutput, which turns a source image, beautify settings and an export preset into
 * final pixels, along with the backdrop helpers and encodeOutput. Ratio presets are checked
 * against RenderLayout and renderBeautified at the preset's scale and aspect, with unusable scales
 * rendered at 1; fixed and custom sizes must come out exact, and README at 1280 wide. Failures are
 * caught as RenderError, and encoded bytes are decoded with ImageIO to check JPEG flattening onto
 * white and exact PNG round trips.
 */
#include "export/OutputRender.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/codecs/ImageIO.h"
#include "platform/graphics/GraphicsTestSupport.h"
#include "render/BareSettings.h"
#include "render/RenderBeautified.h"
#include "render/RenderError.h"
#include "render/RenderLayout.h"
#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using platform::Image;
using platform::Pixel8;
using platform::Size;
using platform::testing_support::at;
using platform::testing_support::near;
using testing::solidImage;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Colours as 8-bit pixels; blue is how bare()'s default solid backdrop (0, 0, 1, 1) reads back,
// and clear is all zero, fully transparent.
constexpr Pixel8 red{255, 0, 0, 255};
constexpr Pixel8 blue{0, 0, 255, 255};
constexpr Pixel8 white{255, 255, 255, 255};
constexpr Pixel8 clear{0, 0, 0, 0};

// Settings from testing::bareSettings with the given backdrop, opaque blue unless another is
// passed; the tests that expect blue pixels rely on that default.
BeautifySettings bare(Background backdrop = Background::solid({0, 0, 1, 1})) {
    return testing::bareSettings(std::move(backdrop));
}

Size sizeOf(const Image& image) { return image.size(); }

// The canvas size RenderLayout works out for a scale and optional aspect, used as the expected
// output size.
Size canvasAt(const Image& source, const BeautifySettings& settings, double scale,
              std::optional<double> aspect = std::nullopt) {
    return RenderLayout(source, settings, scale, aspect).canvasSize;
}

// Returns the RenderError the call throws; if nothing is thrown, ADD_FAILURE fails the test and
// the returned error only lets the caller's comparison run.
template <class Call>
RenderError renderErrorOf(Call call) {
    try {
        call();
    } catch (const RenderError& error) {
        return error;
    }
    ADD_FAILURE() << "no RenderError";
    return RenderError::unreadableImage();
}

TEST(OutputRenderTest, RatioPresetsRenderAtTheirScaleGrownToTheirAspect) {
    const Image source = solidImage(40, 30, red);
    const BeautifySettings settings = bare();
    struct Row {
        ExportPreset preset;
        double scale;
        std::optional<double> aspect;
    };
    // The last four rows give wide presets a scale of 0, -2, NaN and infinity, and each is
    // expected to render as if at scale 1 with the 16:9 aspect.
    const Row rows[] = {
        {ExportPreset::ratio(ExportRatio::square, 2), 2, 1.0},
        {ExportPreset::ratio(ExportRatio::automatic, 1), 1, std::nullopt},
        {ExportPreset::ratio(ExportRatio::automatic, 2), 2, std::nullopt},
        {ExportPreset::ratio(ExportRatio::portrait, 1), 1, 0.8},
        {ExportPreset::ratio(ExportRatio::wide, 0), 1, 16.0 / 9.0},
        {ExportPreset::ratio(ExportRatio::wide, -2), 1, 16.0 / 9.0},
        {ExportPreset::ratio(ExportRatio::wide, nan), 1, 16.0 / 9.0},
        {ExportPreset::ratio(ExportRatio::wide, inf), 1, 16.0 / 9.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.preset.help());
        const Image output = renderForOutput(source, settings, row.preset);
        EXPECT_EQ(sizeOf(output), canvasAt(source, settings, row.scale, row.aspect));
        const Image reference = renderBeautified(source, settings, row.scale, row.aspect, false);
        EXPECT_EQ(at(output, output.width() / 2, output.height() / 2),
                  at(reference, reference.width() / 2, reference.height() / 2));
    }
}

TEST(OutputRenderTest, ATinyRatioScaleStillGivesAtLeastOnePixelEachWay) {
    const Image source = solidImage(40, 30, red);
    // denorm_min is the smallest positive double, so the scaled canvas would be far below one
    // pixel without a lower bound.
    for (const double scale : {1e-3, 1e-6, std::numeric_limits<double>::denorm_min()}) {
        for (const ExportRatio ratio : {ExportRatio::automatic, ExportRatio::wide, ExportRatio::portrait}) {
            SCOPED_TRACE(scale);
            const Image output = renderForOutput(source, bare(), ExportPreset::ratio(ratio, scale));
            EXPECT_GE(output.width(), 1);
            EXPECT_GE(output.height(), 1);
        }
    }
}

TEST(OutputRenderTest, FixedSizesComeOutExactWhateverTheShotsShape) {
    const BeautifySettings settings = bare();
    const Image wide = solidImage(300, 8, red), tall = solidImage(12, 90, red), plain = solidImage(40, 30, red);
    struct Row {
        const Image& source;
        ExportPreset preset;
    };
    // Shots far wider, far taller and near the target's shape all land on the exact size,
    // including custom sizes at the 64 and 8000 ends of the range.
    const Row rows[] = {
        {plain, ExportPreset::platform(ExportPlatform::twitter)},
        {tall, ExportPreset::platform(ExportPlatform::twitter)},
        {wide, ExportPreset::platform(ExportPlatform::twitter)},
        {plain, ExportPreset::platform(ExportPlatform::linkedIn)},
        {wide, ExportPreset::platform(ExportPlatform::instagramPortrait)},
        {plain, ExportPreset::custom({64, 8000})},
        {tall, ExportPreset::custom({64, 8000})},
        {wide, ExportPreset::custom({8000, 64})},
        {tall, ExportPreset::custom({8000, 64})},
    };
    for (const Row& row : rows) {
        const Image output = renderForOutput(row.source, settings, row.preset);
        EXPECT_EQ(sizeOf(output), *row.preset.fixedSize())
            << row.source.width() << "x" << row.source.height() << " as " << row.preset.help();
    }
}

TEST(OutputRenderTest, FixedSizeShowsTheShotCentredOnTheBackdrop) {
    // A 40 × 30 shot with padding a quarter of its width: a 60 × 50 canvas, grown to 16:9
    // as 89 × 50, drawn at 1600 ÷ 89 to fill 1600 × 900 within a pixel.
    const Image output =
        renderForOutput(solidImage(40, 30, red), bare(), ExportPreset::platform(ExportPlatform::twitter));
    // The size is exact even though 50 × 1600 ÷ 89 is only about 899; the corners at (2, 2) and
    // (1597, 897) are backdrop and the centre is the shot.
    ASSERT_EQ(sizeOf(output), (Size{1600, 900}));
    EXPECT_EQ(at(output, 800, 450), red);
    EXPECT_EQ(at(output, 2, 2), blue);
    EXPECT_EQ(at(output, 1597, 897), blue);
    EXPECT_EQ(at(output, 800, 20), blue);   // the padding below the shot
}

// With a transparent backdrop, the margin around the 40 × 30 shot in a 640 square stays fully
// clear in the rendered image.
TEST(OutputRenderTest, TransparentBackdropLeavesFixedSizeMarginsClear) {
    const Image output = renderForOutput(solidImage(40, 30, red), bare(Background::transparent()),
                                         ExportPreset::custom({640, 640}));
    ASSERT_EQ(sizeOf(output), (Size{640, 640}));
    EXPECT_EQ(at(output, 3, 3), clear);
    EXPECT_EQ(at(output, 320, 320), red);

    // Encoding as JPEG flattens that clear margin onto white; the small tolerances allow for lossy
    // compression, looser on the red shot.
    const Image jpeg = platform::ImageIO::decode(encodeOutput(output, ExportFormat::jpeg));
    EXPECT_TRUE(near(at(jpeg, 3, 3), white, 2)) << at(jpeg, 3, 3);
    EXPECT_TRUE(near(at(jpeg, 320, 320), red, 6)) << at(jpeg, 320, 320);
}

TEST(OutputRenderTest, ReadmeIsAlways1280WideWithTheCompositionsHeight) {
    const BeautifySettings settings = bare();
    for (const Image& source : {solidImage(40, 30, red), solidImage(2000, 100, red), solidImage(30, 300, red)}) {
        const Image output = renderForOutput(source, settings, ExportPreset::platform(ExportPlatform::readme));
        // For 40 × 30 the natural canvas is 60 × 50, so the scale is 1280 ÷ 60, about 21.33, and
        // the height is whatever RenderLayout gives at that scale with no aspect.
        const Size natural = RenderLayout::naturalCanvas(source.size(), settings, 1);
        const double scale = 1280 / natural.width;
        EXPECT_EQ(output.width(), 1280);
        EXPECT_EQ(output.height(), canvasAt(source, settings, scale).height);
    }
}

TEST(OutputRenderTest, TallShotGrownToAWideTargetIsTooLarge) {
    const Image tall = solidImage(1000, 16000, red);
    const BeautifySettings settings = bare();
    const Size natural = RenderLayout::naturalCanvas(tall.size(), settings, 1);
    // Growing the tall natural canvas to 1600:900 makes it about 16/9 times as wide as it is tall,
    // past the limit the 8001-wide custom row below hits, and the error carries that grown size
    // rather than 1600 × 900.
    const RenderError error = renderErrorOf(
        [&] { renderForOutput(tall, settings, ExportPreset::platform(ExportPlatform::twitter)); });
    EXPECT_EQ(error, RenderError::canvasTooLarge(RenderLayout::fitAspect(natural, 1600.0 / 900.0)));
}

TEST(OutputRenderTest, BadInputEndsInARenderError) {
    const Image shot = solidImage(40, 30, red);
    const BeautifySettings settings = bare();
    using Kind = RenderError::Kind;
    struct Row {
        const char* what;
        Image source;
        ExportPreset preset;
        Kind kind;
    };
    // Empty sources fail alike for ratio, platform and README presets; custom sizes over 8000 or
    // infinite are too large, NaN, zero, negative and fractional ones fail at context creation,
    // and scale 1000 on 40 × 30 passes the canvas limit.
    const Row rows[] = {
        {"empty source, ratio", Image(), ExportPreset::ratio(ExportRatio::square, 1), Kind::emptySource},
        {"empty source, fixed", Image(), ExportPreset::platform(ExportPlatform::twitter), Kind::emptySource},
        {"empty source, README", Image(), ExportPreset::platform(ExportPlatform::readme), Kind::emptySource},
        {"custom over 8000", shot, ExportPreset::custom({8001, 100}), Kind::canvasTooLarge},
        {"custom infinite", shot, ExportPreset::custom({100, inf}), Kind::canvasTooLarge},
        {"custom not a number", shot, ExportPreset::custom({nan, 100}), Kind::contextCreationFailed},
        {"custom zero", shot, ExportPreset::custom({0, 100}), Kind::contextCreationFailed},
        {"custom negative", shot, ExportPreset::custom({100, -5}), Kind::contextCreationFailed},
        {"custom fractional", shot, ExportPreset::custom({100.5, 100}), Kind::contextCreationFailed},
        {"ratio scale past the canvas limit", shot, ExportPreset::ratio(ExportRatio::automatic, 1000),
         Kind::canvasTooLarge},
    };
    for (const Row& row : rows) {
        const RenderError error = renderErrorOf([&] { renderForOutput(row.source, settings, row.preset); });
        EXPECT_EQ(error.kind(), row.kind) << row.what << ": " << error.what();
    }
    // The full error also holds the requested 8001 × 100.
    EXPECT_EQ(renderErrorOf([&] { renderForOutput(shot, settings, ExportPreset::custom({8001, 100})); }),
              RenderError::canvasTooLarge({8001, 100}));
}

TEST(OutputRenderTest, FitOnBackdropScalesTheImageToFitAndCentresIt) {
    // 20 × 10 into 100 × 100: k = 5, drawn 100 × 50 at y 25.
    const Image fitted = fitOnBackdrop(solidImage(20, 10, red), Background::solid({0, 0, 1, 1}), 100, 100);
    ASSERT_EQ(sizeOf(fitted), (Size{100, 100}));
    EXPECT_EQ(at(fitted, 50, 50), red);
    // Pixels just inside the drawn band, rows 25 to 74, are red, while rows 23 and 76 just outside
    // it are backdrop.
    EXPECT_EQ(at(fitted, 1, 26), red);
    EXPECT_EQ(at(fitted, 98, 73), red);
    EXPECT_EQ(at(fitted, 50, 23), blue);
    EXPECT_EQ(at(fitted, 50, 76), blue);
}

TEST(OutputRenderTest, WidenOnBackdropKeepsTheImageAtTheLeftAndItsHeight) {
    const Image shot = solidImage(20, 10, red);
    // Widening pads the right with backdrop and keeps the height: column 19 is the last shot pixel
    // and column 20 the first backdrop one.
    const Image wider = widenOnBackdrop(shot, 30, Background::solid({0, 0, 1, 1}));
    ASSERT_EQ(sizeOf(wider), (Size{30, 10}));
    EXPECT_EQ(at(wider, 19, 5), red);
    EXPECT_EQ(at(wider, 20, 5), blue);

    const Image narrower = widenOnBackdrop(shot, 15, Background::solid({0, 0, 1, 1}));
    ASSERT_EQ(sizeOf(narrower), (Size{15, 10}));
    EXPECT_EQ(at(narrower, 14, 0), red);

    // At the same width the image comes back as the same object, with no copy made.
    EXPECT_TRUE(widenOnBackdrop(shot, 20, Background::solid({0, 0, 1, 1})).isSameObject(shot));
}

TEST(OutputRenderTest, FlatteningPutsWhiteUnderTransparencyAndKeepsOpaqueImages) {
    const Image opaque = solidImage(4, 4, red);
    // An image with no transparency is returned as the same object.
    EXPECT_TRUE(flattenedForJPEG(opaque).isSameObject(opaque));

    // Half-transparent red, premultiplied (128, 0, 0, 128), over white gives (255, 127, 127).
    const Image half = testing::makeImage(2, 1, [](int x, int) {
        return x == 0 ? Pixel8{128, 0, 0, 128} : Pixel8{0, 0, 0, 0};
    });
    const Image flat = flattenedForJPEG(half);
    // Premultiplied over white adds 255 × (1 − 128/255) = 127 to each channel: red 128 + 127 =
    // 255, green and blue 0 + 127 = 127, and a fully clear pixel becomes plain white.
    EXPECT_EQ(flat.pixel(0, 0), (Pixel8{255, 127, 127, 255}));
    EXPECT_EQ(flat.pixel(1, 0), white);
}

TEST(OutputRenderTest, JpegOfAHalfTransparentShotDecodesWhiteWhereItWasClear) {
    const Image shot = testing::makeImage(64, 64, [](int x, int) {
        return x < 32 ? Pixel8{0, 0, 0, 0} : Pixel8{0, 0, 255, 255};
    });
    // encodeOutput flattens before writing JPEG, so the clear left half decodes near white and the
    // blue half near blue within lossy tolerance.
    const std::vector<std::uint8_t> bytes = encodeOutput(shot, ExportFormat::jpeg);
    ASSERT_EQ(platform::ImageIO::properties(bytes).format, platform::ImageFormat::jpeg);
    const Image decoded = platform::ImageIO::decode(bytes);
    ASSERT_EQ(sizeOf(decoded), (Size{64, 64}));
    EXPECT_TRUE(near(decoded.pixel(8, 32), white, 2)) << decoded.pixel(8, 32);
    EXPECT_TRUE(near(decoded.pixel(56, 32), blue, 6)) << decoded.pixel(56, 32);
}

TEST(OutputRenderTest, PngOutputRoundTripsPixelForPixel) {
    // A real output with soft shadow and corners on a transparent backdrop, so many
    // pixels are partly transparent.
    BeautifySettings settings = BeautifySettings::standard();
    settings.background = Background::transparent();
    const Image source = testing::makeImage(60, 40, testing::noise);
    const Image output = renderForOutput(source, settings, ExportPreset::ratio(ExportRatio::square, 1));
    const std::vector<std::uint8_t> bytes = encodeOutput(output, ExportFormat::png);
    ASSERT_EQ(platform::ImageIO::properties(bytes).format, platform::ImageFormat::png);
    const Image decoded = platform::ImageIO::decode(bytes);
    ASSERT_EQ(sizeOf(decoded), sizeOf(output));
    // Counting partly transparent pixels makes sure the exact comparison covered real alpha
    // values, not only opaque and clear ones.
    int partlyClear = 0;
    for (int y = 0; y < output.height(); ++y) {
        for (int x = 0; x < output.width(); ++x) {
            ASSERT_EQ(decoded.pixel(x, y), output.pixel(x, y)) << x << ", " << y;
            partlyClear += output.pixel(x, y).a > 0 && output.pixel(x, y).a < 255;
        }
    }
    EXPECT_GT(partlyClear, 100);
}

TEST(OutputRenderTest, EncodingAnEmptyImageIsUnreadable) {
    for (ExportFormat format : allExportFormats) {
        // Each format refuses an empty image with the same unreadableImage error.
        EXPECT_EQ(renderErrorOf([&] { encodeOutput(Image(), format); }), RenderError::unreadableImage());
    }
}

}  // namespace
}  // namespace pelmora
