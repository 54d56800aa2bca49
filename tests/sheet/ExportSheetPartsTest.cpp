/*
 * Checks the export sheet's free-standing helpers, with no model or sheet: the texts for sizes,
 * formats and the platform button, the ratio glyph's rectangle, the preview's measures, the
 * drawing of the checkerboard and the framed preview, and the save name's extension swap. The
 * drawing tests paint into a transparent ARGB image and read single pixels at chosen points, so
 * each expectation is tied to a worked coordinate.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "sheet/ExportPanel.h"
#include "sheet/ExportPreviewDrawing.h"
#include "sheet/ExportSizePicker.h"
#include "sheet/ExportSizeTexts.h"

namespace pelmora::testing {
namespace {

TEST(ExportSizeTexts, NameSizesAsTheSheetShowsThem) {
    EXPECT_EQ(platformSizeText(ExportPlatform::youTube), "1280 × 720");
    EXPECT_EQ(platformSizeText(ExportPlatform::readme), "1280 wide");
    // Half pixels round up, 1599.5 to 1600; a side that is NaN or far out of range, such as 1e300,
    // shows a dash.
    EXPECT_EQ(pixelSizeText({1599.5, 899.5}), "1600 × 900 px");
    EXPECT_EQ(pixelSizeText({64, 8000}), "64 × 8000 px");
    EXPECT_EQ(pixelSizeText({std::nan(""), 1e300}), "— × — px");
    EXPECT_EQ(formatSizeText(ExportFormat::png, std::nullopt), "PNG");
    // 1'234'567 bytes read as about 1.2 MB with one decimal; 987'000 as about 987 KB; with no byte
    // count only the format's name shows.
    EXPECT_EQ(formatSizeText(ExportFormat::png, 1'234'567), "PNG · about 1.2 MB");
    EXPECT_EQ(formatSizeText(ExportFormat::jpeg, 987'000), "JPEG · about 987 KB");
}

TEST(ExportSizeTexts, PlatformTitleNamesTheChosenPlatform) {
    // Only a platform kind names its platform; a ratio or a custom size gives the general title.
    EXPECT_EQ(ExportSizePicker::platformTitle(ExportSizeKind::platform(ExportPlatform::youTube)), "For YouTube");
    EXPECT_EQ(ExportSizePicker::platformTitle(ExportSizeKind::ratio(ExportRatio::wide)), "For a platform");
    EXPECT_EQ(ExportSizePicker::platformTitle(ExportSizeKind::custom()), "For a platform");
}

TEST(RatioGlyph, TakesTheRatiosShapeCentredInItsSquare) {
    struct Case {
        double aspect;
        QRectF rect;
    };
    // In a square of 12: aspect 0.8 gives width 9.6 centred at x = (12 − 9.6) / 2 = 1.2; 16/9
    // gives height 6.75 at y = 2.625; 10 would give 1.2 high but keeps a height of 4. Zero,
    // negative, infinite and NaN aspects fill the whole square.
    const Case cases[] = {
        {0.8, {1.2, 0, 9.6, 12}},
        {16.0 / 9, {0, 2.625, 12, 6.75}},
        {10, {0, 4, 12, 4}},
        {0, {0, 0, 12, 12}},
        {-1, {0, 0, 12, 12}},
        {std::numeric_limits<double>::infinity(), {0, 0, 12, 12}},
        {std::nan(""), {0, 0, 12, 12}},
    };
    for (const Case& c : cases) {
        const QRectF rect = ratioGlyphRect(c.aspect, 12);
        EXPECT_NEAR(rect.x(), c.rect.x(), 1e-9) << c.aspect;
        EXPECT_NEAR(rect.y(), c.rect.y(), 1e-9) << c.aspect;
        EXPECT_NEAR(rect.width(), c.rect.width(), 1e-9) << c.aspect;
        EXPECT_NEAR(rect.height(), c.rect.height(), 1e-9) << c.aspect;
    }
}

TEST(ExportPreviewDrawing, MeasuresFollowTheShorterSide) {
    struct Case {
        QSizeF size;
        ExportPreviewMeasures measures;
    };
    // The shorter side decides: for 900, corners of 22.5 (2.5 %), an outline of 2.25 (0.25 %) and
    // a square of 38 (900 / 24 = 37.5, rounded). At 64 the outline and square hold at least 1 and
    // 8; at 8000 they are 20 and 333.
    const Case cases[] = {
        {{1600, 900}, {22.5, 2.25, 38}},
        {{64, 64}, {1.6, 1, 8}},
        {{8000, 64}, {1.6, 1, 8}},
        {{8000, 8000}, {200, 20, 333}},
    };
    for (const Case& c : cases) {
        const ExportPreviewMeasures m = exportPreviewMeasures(c.size);
        EXPECT_DOUBLE_EQ(m.cornerRadius, c.measures.cornerRadius);
        EXPECT_DOUBLE_EQ(m.outlineWidth, c.measures.outlineWidth);
        EXPECT_DOUBLE_EQ(m.squareSide, c.measures.squareSide);
    }
}

QImage canvas(int width, int height) {
    // Premultiplied ARGB filled with transparent, so anything not painted reads as alpha 0.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The checks are grey, so the red channel alone gives their level.
int level(const QImage& image, int x, int y) { return qRed(image.pixel(x, y)); }

TEST(ExportPreviewDrawing, CheckerboardStartsWithADarkSquareAtTheBottomLeft) {
    QImage image = canvas(8000, 64);
    {
        QPainter p(&image);
        drawCheckerboard(p, QRectF(0, 0, 8000, 64));
    }
    // Grey levels as 0–255 values, rounded as a colour from a fraction would be.
    const int dark = qRound(0.82 * 255);
    const int light = qRound(0.93 * 255);
    // Squares are 8 pixels; y = 60 lies in the bottom row, so the bottom-left square at x = 4 is
    // dark and its neighbours to the right and above are light.
    EXPECT_EQ(level(image, 4, 60), dark);
    EXPECT_EQ(level(image, 12, 60), light);
    EXPECT_EQ(level(image, 4, 52), light);
    EXPECT_EQ(level(image, 12, 52), dark);
    int darkSquares = 0;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 1000; ++column) {
            if (level(image, column * 8 + 4, 64 - row * 8 - 4) == dark) ++darkSquares;
        }
    }
    // 1000 columns by 8 rows make 8000 squares, half of them dark, sampled at each square's centre
    // counted from the bottom.
    EXPECT_EQ(darkSquares, 8 * 500);
}

TEST(ExportPreviewDrawing, CornersStayClearAndTheOutlineIsDrawnOverTheEdge) {
    for (const bool checkerboard : {false, true}) {
        // 2000 pixels: corners of 50, an outline 5 wide of which 2.5 fall inside.
        QImage image = canvas(2000, 2000);
        QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(0, 0, 255));
        {
            QPainter p(&image);
            drawExportPreview(p, checkerboard, picture, QRectF(0, 0, 2000, 2000), QColor(255, 0, 0));
        }
        // At 2000 pixels a corner radius of 50 leaves the pixel at (4, 4) outside the rounded
        // shape.
        EXPECT_EQ(qAlpha(image.pixel(4, 4)), 0) << "the rounded corner is clear";
        EXPECT_EQ(image.pixel(1000, 1000), QColor(0, 0, 255).rgba()) << "the picture fills the inside";
        // The 5-wide outline is centred on the edge, so y = 1 is red and y = 3, past its inner
        // 2.5, is the picture.
        EXPECT_EQ(image.pixel(1000, 1), QColor(255, 0, 0).rgba()) << "the outline lies over the edge";
        EXPECT_EQ(image.pixel(1000, 3), QColor(0, 0, 255).rgba()) << "and covers only its inner half";
    }
}

TEST(ExportPreviewDrawing, ChecksShowThroughTransparentPartsOnlyWithTheFlag) {
    const QImage clear = canvas(48, 48);
    for (const bool checkerboard : {false, true}) {
        QImage image = canvas(480, 480);
        {
            QPainter p(&image);
            drawExportPreview(p, checkerboard, clear, QRectF(0, 0, 480, 480), QColor(255, 0, 0));
        }
        // The picture is fully clear, so the centre is opaque only when checks are drawn behind
        // it.
        EXPECT_EQ(qAlpha(image.pixel(240, 240)), checkerboard ? 255 : 0);
    }
}

TEST(ExportSaveName, SwapsOnlyARealExtension) {
    struct Case {
        const char* name;
        ExportFormat format;
        const char* result;
    };
    // A tail after the last dot is swapped only when it is an extension: the time in the second
    // name is not one, so .png is added. A leading dot alone, as in ".png", or a trailing dot, as
    // in "shot.", gives no extension; of "archive.tar.gz" only the last part is swapped. An empty
    // name becomes "beautified".
    const Case cases[] = {
        {"Pelmora 2025-01-01 at 12.00.00 AM.png", ExportFormat::jpeg, "Pelmora 2025-01-01 at 12.00.00 AM.jpg"},
        {"Pelmora 2025-01-01 at 12.00.00 AM", ExportFormat::png, "Pelmora 2025-01-01 at 12.00.00 AM.png"},
        {"Shot (Pelmora 2025-01-01 at 2.05.09 PM).jpg", ExportFormat::png, "Shot (Pelmora 2025-01-01 at 2.05.09 PM).png"},
        {"", ExportFormat::png, "beautified.png"},
        {".png", ExportFormat::jpeg, ".png.jpg"},
        {"shot.", ExportFormat::png, "shot..png"},
        {"archive.tar.gz", ExportFormat::png, "archive.tar.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(nameInStepWithFormat(c.name, c.format), c.result) << c.name;
}

}  // namespace
}  // namespace pelmora::testing
