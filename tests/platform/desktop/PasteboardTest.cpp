/*
 * Tests how the pasteboard picks an image to paste, refuses one that is too large, and writes PNG
 * bytes. The fixture fills a MemoryPasteboard through holdFiles and holdData and writes PNG
 * headers into a QTemporaryDir. Both helpers read the current contents, change one part and write
 * them back, so each case starts by clearing the contents. readImage is expected to prefer the
 * first listed file that really is an image over raw data, and to judge every file or byte blob by
 * its own header, not by its name or type label. The SystemPasteboard tests run the same calls
 * through Pasteboard::general() against the Qt clipboard, setting QMimeData by hand.
 */
#include <fstream>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codecs/ImageFormatMakers.h"
#include "platform/desktop/Pasteboard.h"
#include "support/ImageHeaders.h"

namespace pelmora::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using pelmora::testing::pngHeader;

// Writes the bytes as they are, in binary mode, replacing any earlier file of that name.
void writeFile(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class PasteboardTest : public ::testing::Test {
protected:
    // Every file a test makes lives in the fixture's temporary folder, so it goes away with the
    // fixture.
    fs::path path(const std::string& name) const { return fs::path(folder.path().toStdString()) / name; }

    // Writes only a PNG header stating the given size, which is all the pasteboard reads to judge
    // a file.
    fs::path imageFile(const std::string& name, std::uint32_t width, std::uint32_t height) const {
        writeFile(path(name), pngHeader(width, height));
        return path(name);
    }

    // Keeps the files and every other type already held, and replaces only the bytes under this
    // type.
    void holdData(const std::string& type, Bytes bytes) {
        PasteboardContents contents = pasteboard.contents();
        contents.data[type] = std::move(bytes);
        pasteboard.setContents(contents);
    }

    // Replaces the file list as a whole and leaves the data entries untouched.
    void holdFiles(std::vector<fs::path> files) {
        PasteboardContents contents = pasteboard.contents();
        contents.files = std::move(files);
        pasteboard.setContents(contents);
    }

    QTemporaryDir folder;
    MemoryPasteboard pasteboard;
};

// Files and a JPEG entry are held first, so an exact match afterwards proves the write cleared
// both, leaving no files and only the PNG entry.
TEST_F(PasteboardTest, WriteReplacesEverythingWithPNGDataOnly) {
    holdFiles({imageFile("a.png", 10, 10)});
    holdData(Pasteboard::jpegType, {0xFF, 0xD8, 0xFF});
    const Bytes png = pngHeader(4, 4);
    EXPECT_TRUE(pasteboard.writePNG(png));
    EXPECT_EQ(pasteboard.contents(), (PasteboardContents{{}, {{Pasteboard::pngType, png}}}));
}

TEST_F(PasteboardTest, WriteRefusesBytesThatAreNotPNG) {
    const Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
    EXPECT_FALSE(pasteboard.writePNG(jpeg));
    EXPECT_FALSE(pasteboard.writePNG({}));
    // A refused write must leave the pasteboard untouched, so the write count stays at zero.
    EXPECT_EQ(pasteboard.writeCount(), 0);
}

// The PNG data is a readable image too, yet the file reference is the one returned.
TEST_F(PasteboardTest, AFileReferenceWinsOverImageData) {
    const fs::path file = imageFile("shot.png", 100, 50);
    holdFiles({file});
    holdData(Pasteboard::pngType, pngHeader(3, 3));
    EXPECT_EQ(pasteboard.readImage(), PasteboardImage(PasteboardFile{file}));
}

TEST_F(PasteboardTest, TheFirstFileThatIsAnImageIsTakenAndOthersPassedOver) {
    writeFile(path("notes.txt"), Bytes{'h', 'i'});
    const fs::path image = imageFile("later.png", 5, 5);
    // The text file is no image and the missing file cannot be read, so both are passed over and
    // the third entry is taken.
    holdFiles({path("notes.txt"), path("missing.png"), image});
    EXPECT_EQ(pasteboard.readImage(), PasteboardImage(PasteboardFile{image}));
}

// With no extension to go by, "notes" is rejected by its content and "picture" is accepted by its
// PNG header.
TEST_F(PasteboardTest, AnImageWithoutAnExtensionIsKnownByItsContent) {
    writeFile(path("picture"), pngHeader(5, 5));
    writeFile(path("notes"), Bytes{'p', 'l', 'a', 'i', 'n', '\n'});
    holdFiles({path("notes"), path("picture")});
    EXPECT_EQ(pasteboard.readImage(), PasteboardImage(PasteboardFile{path("picture")}));
}

TEST_F(PasteboardTest, OnlyTextMeansNoImageAndNotTooLarge) {
    holdData("text/plain", {'h', 'i'});
    EXPECT_EQ(pasteboard.readImage(), std::nullopt);
    // Having no image is not the same as having one that is too large.
    EXPECT_FALSE(pasteboard.isTooLarge());
}

struct SizeCase {
    std::uint32_t width, height;
    bool accepted;
    bool tooLarge;
};

// Limits as the cases show them: each side at most 16384 and at most 120,000,000 pixels. 16384 x
// 7325 is 120,012,800 pixels, so it is refused only for its area, and 16385 x 1 only for its
// width.
TEST_F(PasteboardTest, ImageDataIsJudgedByItsHeaderAgainstTheLimits) {
    const SizeCase cases[] = {
        {16384, 7324, true, false},   // 119,996,416 pixels
        {16384, 7325, false, true},   // just over 120,000,000
        {16385, 1, false, true},
        {1, 16384, true, false},
        {1, 1, true, false},
        {0, 50, false, false},  // an empty side is unreadable, not large
        {50, 0, false, false},
        {0, 0, false, false},
    };
    for (const auto& c : cases) {
        // holdData keeps earlier entries, so the contents are cleared before each case.
        pasteboard.setContents({});
        holdData(Pasteboard::pngType, pngHeader(c.width, c.height));
        const auto image = pasteboard.readImage();
        EXPECT_EQ(image.has_value(), c.accepted) << c.width << "x" << c.height;
        EXPECT_EQ(pasteboard.isTooLarge(), c.tooLarge) << c.width << "x" << c.height;
        if (image) {
            EXPECT_EQ(std::get<PasteboardImageData>(*image).properties.width, std::int64_t(c.width));
        }
    }
}

// The bytes are read as PNG whatever their label, and 40000 x 40000 is 1.6 billion pixels, so
// nothing is returned yet isTooLarge holds.
TEST_F(PasteboardTest, DataThatLiesAboutItsTypeOrSizeIsJudgedByItsOwnBytes) {
    // Labelled PNG, really a header of a huge PNG behind a JPEG label.
    holdData(Pasteboard::jpegType, pngHeader(40000, 40000));
    EXPECT_EQ(pasteboard.readImage(), std::nullopt);
    EXPECT_TRUE(pasteboard.isTooLarge());
    // Bytes that are no image under an image type, then a readable image under another.
    pasteboard.setContents({});
    holdData(Pasteboard::pngType, {'n', 'o', 'p', 'e'});
    holdData(Pasteboard::tiffType, pngHeader(2, 3));
    const auto image = pasteboard.readImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(std::get<PasteboardImageData>(*image).properties, (ImageProperties{ImageFormat::png, 2, 3}));
    // A header cut short is no image at all.
    pasteboard.setContents({});
    // In the PNG layout the height sits at bytes 20 to 23, so keeping 20 bytes leaves the width
    // and drops the height.
    Bytes cut = pngHeader(2, 3);
    cut.resize(20);
    holdData(Pasteboard::pngType, cut);
    EXPECT_EQ(pasteboard.readImage(), std::nullopt);
    EXPECT_FALSE(pasteboard.isTooLarge());
}

Pixel8 grey(int, int) { return {90, 90, 90, 255}; }

// Each format's builder makes real bytes, and the last two cases state sides over the limits. For
// those, readImage returns nothing and isTooLarge holds.
TEST_F(PasteboardTest, GifBmpAndWebpDataAreReadUnderTheirOwnTypesAndJudgedByTheirHeaders) {
    using namespace testing;
    struct Case {
        const char* type;
        Bytes bytes;
        ImageProperties size;
        bool accepted;
    };
    const Case cases[] = {
        {Pasteboard::gifType, writeGif({3, 2, {{0, 0, 0}, {9, 9, 9}}, {{0, 0, 3, 2, false, {}, -1, [](int, int) { return std::uint8_t(1); }}}}),
         {ImageFormat::gif, 3, 2}, true},
        {Pasteboard::bmpType, writeBmp({40, 4, 5, 24, 0, {}, {}, bmpRows(4, 5, 24, false, grey)}), {ImageFormat::bmp, 4, 5}, true},
        {Pasteboard::webpType, writeWebp(6, 7, WebpKind::lossless, grey), {ImageFormat::webp, 6, 7}, true},
        {Pasteboard::gifType, gifScreen(32767, 32767), {ImageFormat::gif, 32767, 32767}, false},
        {Pasteboard::webpType, webpCanvas(16385, 2, true), {ImageFormat::webp, 16385, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        pasteboard.setContents({});
        holdData(c.type, c.bytes);
        const auto image = pasteboard.readImage();
        // This is checked before the assert below, so a wrong acceptance still reports the size
        // verdict too.
        EXPECT_EQ(pasteboard.isTooLarge(), !c.accepted);
        ASSERT_EQ(image.has_value(), c.accepted);
        if (image) {
            // The accepted data is expected back byte for byte, with the size read from its
            // header.
            EXPECT_EQ(std::get<PasteboardImageData>(*image), (PasteboardImageData{c.bytes, c.size}));
        }
    }
}

// readImage only picks the file; at 20000 x 20000, that is 400,000,000 pixels, so isTooLarge flags
// it and loading refuses it.
TEST_F(PasteboardTest, AnOversizedFileIsTooLargeWhileReadStillNamesItForLoadingToRefuse) {
    const fs::path file = imageFile("huge.png", 20000, 20000);
    holdFiles({file});
    EXPECT_EQ(pasteboard.readImage(), PasteboardImage(PasteboardFile{file}));
    EXPECT_TRUE(pasteboard.isTooLarge());
}

TEST_F(PasteboardTest, AFileIsTooLargeOnlyByASizeItsHeaderStates) {
    struct Case {
        std::uint32_t width, height;
        bool tooLarge;
    };
    const Case cases[] = {
        {16384, 7325, true},
        {16384, 7324, false},
        {0, 50, false},  // an empty side is unreadable, not large
        {50, 0, false},
    };
    for (const auto& c : cases) {
        // The same file name is overwritten each round, and holdFiles replaces the list, so no
        // earlier case is left behind.
        holdFiles({imageFile("shot.png", c.width, c.height)});
        EXPECT_EQ(pasteboard.isTooLarge(), c.tooLarge) << c.width << "x" << c.height;
    }
}

// Opening a FIFO for reading waits for a writer, so this test would hang if the name alone led to
// a read.
TEST_F(PasteboardTest, AFIFONamedLikeAnImageIsPassedOverWithoutBlocking) {
    const fs::path fifo = path("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    holdFiles({fifo});
    EXPECT_EQ(pasteboard.readImage(), std::nullopt);
    EXPECT_FALSE(pasteboard.isTooLarge());
    // imageFileProperties by itself also gives nothing for the pipe.
    EXPECT_EQ(imageFileProperties(fifo), std::nullopt);
}

TEST_F(PasteboardTest, AFolderNamedLikeAnImageIsPassedOver) {
    fs::create_directory(path("folder.png"));
    holdFiles({path("folder.png")});
    holdData(Pasteboard::pngType, pngHeader(8, 8));
    const auto image = pasteboard.readImage();
    ASSERT_TRUE(image);
    EXPECT_TRUE(std::holds_alternative<PasteboardImageData>(*image));
    EXPECT_FALSE(pasteboard.isTooLarge());
}

// truncate grows the file to 2 GiB without writing its body, so only the header at its start holds
// real data.
TEST_F(PasteboardTest, ATwoGigabyteFileIsJudgedFromItsHeaderAlone) {
    const fs::path sparse = path("sparse.png");
    writeFile(sparse, pngHeader(640, 480));
    ASSERT_EQ(::truncate(sparse.c_str(), off_t(2) << 30), 0);
    holdFiles({sparse});
    EXPECT_EQ(pasteboard.readImage(), PasteboardImage(PasteboardFile{sparse}));
    EXPECT_FALSE(pasteboard.isTooLarge());
    EXPECT_EQ(imageFileProperties(sparse), (ImageProperties{ImageFormat::png, 640, 480}));

    // All zeros: no header to read, nothing to block on.
    const fs::path zeros = path("zeros.png");
    writeFile(zeros, {});
    // An empty file grown to 2 GiB reads as zeros, which carry no PNG signature, so its properties
    // are unknown.
    ASSERT_EQ(::truncate(zeros.c_str(), off_t(2) << 30), 0);
    EXPECT_EQ(imageFileProperties(zeros), std::nullopt);
}

// Text is put on the clipboard first, so writePNG must replace it, and the clipboard then offers
// image/png as its only format.
TEST(SystemPasteboard, WritesPNGOnlyAndReadsItBack) {
    Pasteboard& general = Pasteboard::general();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const Bytes png = pngHeader(7, 9);
    ASSERT_TRUE(general.writePNG(png));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->formats(), QStringList{QStringLiteral("image/png")});
    EXPECT_EQ(general.contents(), (PasteboardContents{{}, {{Pasteboard::pngType, png}}}));
    const auto image = general.readImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(std::get<PasteboardImageData>(*image).properties, (ImageProperties{ImageFormat::png, 7, 9}));
}

// The text set beside the WebP data does not appear in the contents; only the image type is kept.
TEST(SystemPasteboard, ReadsImageDataOfEveryTypeTheReaderDecodes) {
    const Bytes webp = testing::writeWebp(5, 4, testing::WebpKind::lossless, grey);
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/webp"), QByteArray(reinterpret_cast<const char*>(webp.data()), qsizetype(webp.size())));
    mime->setText(QStringLiteral("a picture"));
    QGuiApplication::clipboard()->setMimeData(mime);
    // Under its own image type, the WebP data is returned unchanged with its size read from its
    // header.
    EXPECT_EQ(Pasteboard::general().contents(), (PasteboardContents{{}, {{Pasteboard::webpType, webp}}}));
    EXPECT_EQ(Pasteboard::general().readImage(),
              PasteboardImage(PasteboardImageData{webp, {ImageFormat::webp, 5, 4}}));
}

// Only the file URL turns into a path; the web URL is left out.
TEST(SystemPasteboard, ReadsFileURLsAndSkipsOtherURLs) {
    QTemporaryDir folder;
    const fs::path file = fs::path(folder.path().toStdString()) / "shot.png";
    writeFile(file, pngHeader(3, 3));
    auto* mime = new QMimeData;
    mime->setUrls({QUrl(QStringLiteral("https://example.com/a.png")),
                   QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_EQ(Pasteboard::general().contents().files, std::vector<fs::path>{file});
    EXPECT_EQ(Pasteboard::general().readImage(), PasteboardImage(PasteboardFile{file}));
}

TEST(SystemPasteboard, ReadsFilesAFileManagerCopied) {
    QTemporaryDir folder;
    const fs::path file = fs::path(folder.path().toStdString()) / "copied shot.png";
    writeFile(file, pngHeader(3, 3));
    auto* mime = new QMimeData;
    // The payload is "copy", a newline, then the encoded file URL. The space in the name is
    // percent-encoded there, and the path read back has it decoded.
    mime->setData(QStringLiteral("x-special/gnome-copied-files"),
                  "copy\n" + QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded());
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_EQ(Pasteboard::general().contents().files, std::vector<fs::path>{file});
}

}  // namespace
}  // namespace pelmora::platform
