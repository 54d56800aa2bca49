/*
 * Pins down export presets: the platform and ratio tables with their stored values, titles,
 * labels, sizes and aspects, the help text each preset gives, the parsing and range checks for
 * typed custom sizes, and how presets compare and hash. A preset is built as a ratio with a scale,
 * a platform, or a custom size. Only platform and custom presets report a fixed size, and README
 * among the platforms has none.
 */
#include "export/ExportPreset.h"

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

namespace pelmora {
namespace {

using platform::Size;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ExportPresetTest, PlatformSizesFollowTheTableAndReadmeHasNone) {
    struct Row {
        ExportPlatform platform;
        const char* raw;
        const char* title;
        std::optional<Size> size;
    };
    const Row rows[] = {
        {ExportPlatform::twitter, "twitter", "X", Size{1600, 900}},
        {ExportPlatform::linkedIn, "linkedIn", "LinkedIn", Size{1200, 627}},
        {ExportPlatform::instagramSquare, "instagramSquare", "Instagram 1:1", Size{1080, 1080}},
        {ExportPlatform::instagramPortrait, "instagramPortrait", "Instagram 4:5", Size{1080, 1350}},
        {ExportPlatform::productHunt, "productHunt", "Product Hunt", Size{1270, 760}},
        {ExportPlatform::openGraph, "openGraph", "Link preview", Size{1200, 630}},
        {ExportPlatform::dribbble, "dribbble", "Dribbble", Size{1600, 1200}},
        {ExportPlatform::youTube, "youTube", "YouTube", Size{1280, 720}},
        {ExportPlatform::readme, "readme", "README", std::nullopt},
    };
    // The ASSERT stops the test before indexing if the table and allExportPlatforms differ in
    // length, and the indexed walk then checks their order as well.
    ASSERT_EQ(std::size(rows), allExportPlatforms.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(allExportPlatforms[i], row.platform);
        EXPECT_EQ(rawValue(row.platform), row.raw);
        EXPECT_EQ(exportPlatformFromRaw(row.raw), row.platform);
        EXPECT_EQ(title(row.platform), row.title);
        // Only README gives no fixed size, and the preset's help is the same text as the
        // platform's own help.
        EXPECT_EQ(ExportPreset::platform(row.platform).fixedSize(), row.size);
        EXPECT_EQ(ExportPreset::platform(row.platform).help(), help(row.platform));
    }
}

TEST(ExportPresetTest, RatiosHaveTheirLabelsAspectsAndRawValues) {
    struct Row {
        ExportRatio ratio;
        const char* raw;
        const char* label;
        std::optional<double> aspect;
    };
    const Row rows[] = {
        {ExportRatio::automatic, "auto", "Auto", std::nullopt},
        {ExportRatio::square, "square", "1:1", 1.0},
        {ExportRatio::portrait, "portrait", "4:5", 0.8},
        {ExportRatio::standard, "standard", "4:3", 4.0 / 3.0},
        {ExportRatio::classic, "classic", "3:2", 1.5},
        {ExportRatio::wide, "wide", "16:9", 16.0 / 9.0},
    };
    ASSERT_EQ(std::size(rows), allExportRatios.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(allExportRatios[i], rows[i].ratio);
        EXPECT_EQ(rawValue(rows[i].ratio), rows[i].raw);
        EXPECT_EQ(exportRatioFromRaw(rows[i].raw), rows[i].ratio);
        EXPECT_EQ(label(rows[i].ratio), rows[i].label);
        EXPECT_EQ(aspect(rows[i].ratio), rows[i].aspect);
        // A ratio preset has no fixed size whatever its ratio, checked here at scale 2.
        EXPECT_EQ(ExportPreset::ratio(rows[i].ratio, 2).fixedSize(), std::nullopt);
    }
}

// Parsing is case-sensitive with no trimming, and display titles such as README in capitals or X
// are not stored values.
TEST(ExportPresetTest, RawValuesMatchOnlyExactly) {
    for (const char* text : {"Auto", "automatic", "SQUARE", " wide", ""}) {
        EXPECT_EQ(exportRatioFromRaw(text), std::nullopt) << text;
    }
    for (const char* text : {"Twitter", "linkedin", "README", "x", ""}) {
        EXPECT_EQ(exportPlatformFromRaw(text), std::nullopt) << text;
    }
}

// A custom preset reports its size as given, fraction included, so no rounding happens when the
// preset is built.
TEST(ExportPresetTest, CustomFixedSizeIsItsSizeUnchanged) {
    EXPECT_EQ(ExportPreset::custom({1600.5, 900}).fixedSize(), (Size{1600.5, 900}));
}

TEST(ExportPresetTest, HelpTextFollowsCaseAndScale) {
    const std::string softer = ". Text may look a little softer.";
    struct Row {
        ExportPreset preset;
        std::string help;
    };
    // The rows show the scale wording: 1.5 also reads as twice the size, NaN and 0.5 give just the
    // ratio's own text, and the softer-text warning appears with scales 2 and 1.5 here.
    const Row rows[] = {
        {ExportPreset::ratio(ExportRatio::automatic, 1),
         "The sharpest \u2014 your screenshot at its own size and shape."},
        {ExportPreset::ratio(ExportRatio::automatic, 2), "Twice the size" + softer},
        {ExportPreset::ratio(ExportRatio::square, 2), "1:1, twice the size" + softer},
        {ExportPreset::ratio(ExportRatio::wide, 1.5), "16:9, twice the size" + softer},
        {ExportPreset::ratio(ExportRatio::portrait, nan),
         "Tall, for feeds that favour portrait posts."},
        {ExportPreset::ratio(ExportRatio::classic, 0.5), "3:2, the shape of a photo."},
        {ExportPreset::platform(ExportPlatform::linkedIn), "Fits a LinkedIn post's link-size image."},
        {ExportPreset::platform(ExportPlatform::readme), "Sized for a GitHub README."},
        {ExportPreset::custom({64, 64}),
         "Exactly this size, with backdrop added to fit \u2014 never cropped."},
    };
    for (const Row& row : rows) EXPECT_EQ(row.preset.help(), row.help);
}

// Texts are trimmed of spaces, tabs and Unicode spaces such as no-break, ideographic and thin
// spaces, but not newlines, then parsed as plain numbers (exponent, hex and a leading plus
// allowed) and rounded half away from zero into 64 to 8000: 63.5 gives 64 and passes, 63.49 gives
// 63 and fails, 8000.49 gives 8000, 8000.5 gives 8001 and fails. Commas, units, negatives, inf,
// nan and embedded NUL bytes are refused.
TEST(ExportPresetTest, CustomSizeTextsParseAsPosixNumbersWithinRange) {
    struct Row {
        std::string width;
        std::string height;
        std::optional<Size> size;
    };
    const Row rows[] = {
        {"1600", "900", Size{1600, 900}},
        {"  1600\t", "900", Size{1600, 900}},
        {"\u00A01600\u3000", "\u2009900", Size{1600, 900}},
        {"1600\n", "900", std::nullopt},
        {"\n1600", "900", std::nullopt},
        {"1,600", "900", std::nullopt},
        {"", "900", std::nullopt},
        {"1600", "", std::nullopt},
        {"   ", "900", std::nullopt},
        {"63.5", "64", Size{64, 64}},
        {"63.49", "64", std::nullopt},
        {"8000.49", "8000", Size{8000, 8000}},
        {"8000.5", "8000", std::nullopt},
        {"1e3", "0x100", Size{1000, 256}},
        {"+640", "640", Size{640, 640}},
        {"-64", "640", std::nullopt},
        {"inf", "640", std::nullopt},
        {"nan", "640", std::nullopt},
        {"640px", "640", std::nullopt},
        {std::string("640\0 1", 6), "640", std::nullopt},
        {std::string("\0" "640", 4), "640", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(customExportSize(row.width, row.height), row.size)
            << "'" << row.width << "' x '" << row.height << "'";
    }
}

// The locale name is copied at once because the pointer setlocale returns may be overwritten by
// the next call. Under German numbers a dot is still the decimal point, so 1600.5 rounds to 1601
// and a comma is still refused; the skip comes before any change, so nothing needs restoring then.
TEST(ExportPresetTest, CustomSizeTextsIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale here";
    EXPECT_EQ(customExportSize("1600.5", "900"), (Size{1601, 900}));
    EXPECT_EQ(customExportSize("1600,5", "900"), std::nullopt);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// The numeric check behind typed sizes: 63.5 rounds up to 64, while -0.5 and 8000.5 (rounding to
// 8001) fall outside the range, and NaN, either infinity and zero fail too.
TEST(ExportPresetTest, CheckedCustomSizeRoundsHalfAwayAndRefusesTheRest) {
    struct Row {
        double width, height;
        std::optional<Size> size;
    };
    const Row rows[] = {
        {64, 8000, Size{64, 8000}},  {63.5, 100, Size{64, 100}}, {-0.5, 100, std::nullopt},
        {100, 8000.5, std::nullopt}, {nan, 100, std::nullopt},   {100, inf, std::nullopt},
        {-inf, 100, std::nullopt},   {0, 0, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(checkedCustomSize(row.width, row.height), row.size) << row.width << " x " << row.height;
    }
}

// Equality goes by case and payload compared as doubles, so a NaN scale makes a preset unequal
// even to an identical one; the default preset equals automatic at scale 1.
TEST(ExportPresetTest, PresetsCompareByCaseAndPayload) {
    EXPECT_NE(ExportPreset::ratio(ExportRatio::square, 1), ExportPreset::ratio(ExportRatio::square, 2));
    EXPECT_NE(ExportPreset::custom({1600, 900}), ExportPreset::platform(ExportPlatform::twitter));
    EXPECT_EQ(ExportPreset::custom({1600, 900}), ExportPreset::custom({1600, 900}));
    EXPECT_NE(ExportPreset::ratio(ExportRatio::wide, nan), ExportPreset::ratio(ExportRatio::wide, nan));
    EXPECT_EQ(ExportPreset(), ExportPreset::ratio(ExportRatio::automatic, 1));
}

// 0.0 and -0.0 compare equal as doubles, so their presets must hash alike despite different bits;
// the set built from five presets with one repeat keeps four.
TEST(ExportPresetTest, EqualPresetsHashAlikeNegativeZeroIncluded) {
    const std::hash<ExportPreset> hash;
    EXPECT_EQ(hash(ExportPreset::ratio(ExportRatio::wide, 0.0)),
              hash(ExportPreset::ratio(ExportRatio::wide, -0.0)));
    EXPECT_EQ(hash(ExportPreset::custom({-0.0, 5})), hash(ExportPreset::custom({0.0, 5})));
    const std::unordered_set<ExportPreset> set{
        ExportPreset::ratio(ExportRatio::square, 1), ExportPreset::ratio(ExportRatio::square, 2),
        ExportPreset::platform(ExportPlatform::twitter), ExportPreset::custom({1600, 900}),
        ExportPreset::ratio(ExportRatio::square, 1)};
    EXPECT_EQ(set.size(), 4u);
}

}  // namespace
}  // namespace pelmora
