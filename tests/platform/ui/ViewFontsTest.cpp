/*
 * Checks ViewFonts: its families are loaded, the system font is sized in pixels with mapped
 * weights, named styles follow the size and weight table, tracking has the expected sign, digits
 * are monospaced, and key symbols have glyphs.
 */
#include "platform/ui/ViewFonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

TEST(ViewFonts, LoadsInterAndDejaVuFromTheirFiles) {
    EXPECT_TRUE(ViewFonts::loaded());
    EXPECT_EQ(ViewFonts::interFamily(), "Inter");
    EXPECT_EQ(ViewFonts::digitsFamily(), "DejaVu Sans");
    EXPECT_EQ(ViewFonts::monospacedFamily(), "DejaVu Sans Mono");
    // QFontInfo reports the family the font database actually matched, not the one requested, so
    // this shows the loaded Inter file is in use.
    EXPECT_EQ(QFontInfo(ViewFonts::system(13)).family(), "Inter");
}

TEST(ViewFonts, SizesInWholePixels) {
    const QFont font = ViewFonts::system(11, FontWeight::semibold);
    // Qt returns -1 from pixelSize for a font sized in points, so equality with 11 shows the size
    // was set in pixels.
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.weight(), QFont::DemiBold);
}

struct StyleRow {
    TextStyle style;
    TextStyleMetrics metrics;
};

TEST(ViewFonts, NamedStylesFollowTheTable) {
    const StyleRow rows[] = {
        {TextStyle::largeTitle, {26, FontWeight::regular}}, {TextStyle::headline, {13, FontWeight::semibold}},
        {TextStyle::body, {13, FontWeight::regular}},       {TextStyle::callout, {12, FontWeight::regular}},
        {TextStyle::caption, {10, FontWeight::regular}},
    };
    for (const StyleRow& row : rows) {
        // The table row is compared whole, so both the pixel size and the weight must match.
        EXPECT_EQ(ViewFonts::metrics(row.style), row.metrics);
        const QFont font = ViewFonts::style(row.style);
        EXPECT_EQ(font.pixelSize(), row.metrics.pixelSize);
        // Going through qtWeight ties the style's font to the same weight mapping the table uses.
        EXPECT_EQ(font.weight(), ViewFonts::qtWeight(row.metrics.weight));
    }
    EXPECT_EQ(ViewFonts::style(TextStyle::callout, FontWeight::medium).weight(), QFont::Medium);
}

TEST(ViewFonts, TracksSmallTextLooserAndTitlesTighter) {
    EXPECT_GT(ViewFonts::tracking(10), 0);
    EXPECT_LT(ViewFonts::tracking(26), 0);
    // Qt keeps letter spacing in 1/64 pixel.
    EXPECT_NEAR(ViewFonts::system(26).letterSpacing(), ViewFonts::tracking(26), 1.0 / 64);
}

TEST(ViewFonts, MonospacedDigitsShareOneWidth) {
    const QFontMetricsF metrics(ViewFonts::monospacedDigits(13));
    // Four ones are the reference width. Every other digit string must match it exactly, not just
    // closely.
    const double one = metrics.horizontalAdvance("1111");
    for (const char* digits : {"0000", "4444", "7777", "8888"}) EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(digits), one);
}

TEST(ViewFonts, FallsBackToDejaVuForKeySymbols) {
    // Whichever font draws them, the command, shift and delete keys have glyphs.
    const QFontMetricsF metrics(ViewFonts::system(12));
    // The check passes if either the system font or the monospaced-digits font holds the glyph.
    for (char32_t key : {U'⌘', U'⇧', U'⌫'}) EXPECT_TRUE(metrics.inFontUcs4(key) || QFontMetricsF(ViewFonts::monospacedDigits(12)).inFontUcs4(key));
}

}  // namespace
}  // namespace pelmora::platform
