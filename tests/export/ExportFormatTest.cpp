/*
 * Checks the export format table: allExportFormats lists PNG then JPEG, each format has a stored
 * value, file extension and label, JPEG has the image/jpeg MIME type, and exportFormatFromRaw
 * accepts only an exact stored value.
 */
#include "export/ExportFormat.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(ExportFormatTest, FormatsHaveStoredValuesExtensionsAndLabels) {
    EXPECT_EQ(allExportFormats, (std::array{ExportFormat::png, ExportFormat::jpeg}));
    EXPECT_EQ(rawValue(ExportFormat::png), "png");
    EXPECT_EQ(rawValue(ExportFormat::jpeg), "jpeg");
    EXPECT_EQ(fileExtension(ExportFormat::png), "png");
    EXPECT_EQ(fileExtension(ExportFormat::jpeg), "jpg");
    EXPECT_EQ(label(ExportFormat::png), "PNG");
    EXPECT_EQ(label(ExportFormat::jpeg), "JPEG");
    EXPECT_EQ(mimeType(ExportFormat::jpeg), "image/jpeg");
}

TEST(ExportFormatTest, OnlyTheExactStoredValuesMakeAFormat) {
    EXPECT_EQ(exportFormatFromRaw("png"), ExportFormat::png);
    EXPECT_EQ(exportFormatFromRaw("jpeg"), ExportFormat::jpeg);
    // Differing case, the jpg spelling, a leading space and an empty string all count as unknown.
    for (const char* text : {"PNG", "jpg", "JPEG", " png", ""}) {
        EXPECT_EQ(exportFormatFromRaw(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace pelmora
