/*
 * Tests FeedbackAttachment, which turns an image, its bytes or a file into a JPEG within
 * byteLimit. It climbs a ladder of rungs, each a longest side and a quality, and keeps the first
 * encoding that fits. climb is driven with injected thumbnail and encode callbacks that record
 * each rung tried and return bytes of chosen sizes. thumbnail, fromImage, fromFile and fromData
 * run on real pictures built here with Qt, the codec library and libjpeg. The helpers make noise
 * that compresses badly, smooth gradients and a very large JPEG streamed one row at a time.
 */
#include "feedback/FeedbackAttachment.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include "platform/codecs/ImageIO.h"
#include "support/ImageHeaders.h"

namespace pelmora {
namespace {

using platform::Image;
using platform::ImageFormat;
using platform::ImageIO;
using platform::ImageProperties;
using Bytes = std::vector<std::uint8_t>;

Image imageOf(const QImage& q) { return *Image::fromQImage(q); }

// A picture whose JPEG is large: every pixel its own random colour.
QImage noise(int width, int height, unsigned seed = 7) {
    // Format_RGB32 stores one QRgb word per pixel, which the reinterpret_cast of each scan line
    // relies on.
    QImage q(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same noise on every run, so the rung chosen for it stays stable.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(q.scanLine(y));
        // Every channel fully on or off: the most a JPEG can be asked to keep.
        for (int x = 0; x < width; ++x) {
            const auto bits = random();
            // The three low bits pick each channel on or off independently, eight colours in all.
            row[x] = qRgb(bits & 1 ? 255 : 0, bits & 2 ? 255 : 0, bits & 4 ? 255 : 0);
        }
    }
    return q;
}

QImage gradient(int width, int height) {
    QImage q(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(q.scanLine(y));
        // x * 255 / width stays in 0..254 for x below width; for a width of 1000, x = 999 gives
        // 254.
        for (int x = 0; x < width; ++x) row[x] = qRgb(x * 255 / width, y * 255 / height, 90);
    }
    return q;
}

void writeFile(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A baseline JPEG written row by row, so even the largest accepted picture takes one row of
// memory to make: stripes of grey that compress well.
void writeStripedJPEG(const std::filesystem::path& file, int width, int height) {
    FILE* out = std::fopen(file.c_str(), "wb");
    // On failure, ASSERT_NE returns from this void helper without writing anything.
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    // One grey component per pixel keeps each row at width bytes.
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width), 0);
    while (info.next_scanline < info.image_height) {
        // The shade flips every 500 rows: rows 0–499 are 60, 500–999 are 200, and so on.
        const JSAMPLE shade = (info.next_scanline / 500) % 2 ? 200 : 60;
        std::fill(row.begin(), row.end(), shade);
        JSAMPROW rows[] = {row.data()};
        // One scan line per call, so only the single row buffer is ever held in memory.
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

ImageProperties propertiesOf(const QByteArray& bytes) {
    return ImageIO::properties(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size())));
}

Image decoded(const QByteArray& bytes) {
    return ImageIO::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size())));
}

TEST(FeedbackAttachmentTest, TheLadderGivesTheFirstRungWithinTheByteLimit) {
    // One byte over the limit is the smallest size that must be refused.
    constexpr std::size_t over = FeedbackAttachment::byteLimit + 1;
    constexpr std::size_t limit = FeedbackAttachment::byteLimit;
    // Each case gives the byte size the fake encoder returns at each rung in turn; with {900000,
    // over, over, 10}, the first three are too big and rung 3's 10 bytes are taken after four
    // tries.
    struct Case {
        std::vector<std::size_t> sizesByRung;
        std::optional<int> chosenRung;
    } cases[] = {
        {{700'000}, 0},
        {{limit}, 0},
        {{over, 600'000}, 1},
        {{900'000, over, over, 10}, 3},
        {{over, over, over, over, limit}, 4},
        {{over, over, over, over, over}, std::nullopt},
    };
    const Image pixel = imageOf(gradient(1, 1));
    for (const auto& c : cases) {
        std::vector<FeedbackAttachment::Rung> tried;
        const auto result = FeedbackAttachment::climb(
            [&](int side) {
                // The rung's side is recorded here; its quality is filled in by the encoder
                // callback that follows.
                tried.push_back({side, 0});
                return std::optional<Image>(pixel);
            },
            [&](const Image&, double quality) {
                tried.back().quality = quality;
                const std::size_t index = tried.size() - 1;
                // The index is the rung just tried, so the returned size matches that case's entry
                // for it.
                return std::optional<QByteArray>(QByteArray(qsizetype(c.sizesByRung.at(index)), 'j'));
            });
        ASSERT_EQ(result.has_value(), c.chosenRung.has_value());
        // When nothing fits, all five rungs are tried, as the last case's five sizes show.
        const std::size_t expectedTries = c.chosenRung ? std::size_t(*c.chosenRung) + 1 : 5;
        ASSERT_EQ(tried.size(), expectedTries);
        for (std::size_t i = 0; i < tried.size(); ++i) {
            EXPECT_EQ(tried[i].longestSide, FeedbackAttachment::ladder[i].longestSide);
            EXPECT_EQ(tried[i].quality, FeedbackAttachment::ladder[i].quality);
        }
        if (c.chosenRung) {
            // The bytes handed back are exactly those of the chosen rung.
            EXPECT_EQ(std::size_t(result->size()), c.sizesByRung[std::size_t(*c.chosenRung)]);
        }
    }
}

TEST(FeedbackAttachmentTest, AFailedThumbnailOrEncodingEndsTheClimb) {
    int thumbnails = 0;
    const auto noThumbnail = FeedbackAttachment::climb(
        [&](int) {
            ++thumbnails;
            return std::optional<Image>();
        },
        [](const Image&, double) { return std::optional<QByteArray>(QByteArray("x")); });
    EXPECT_FALSE(noThumbnail);
    // A missing thumbnail stops the climb at once: one call, no further rung.
    EXPECT_EQ(thumbnails, 1);

    int encodings = 0;
    const auto noEncoding = FeedbackAttachment::climb([](int) { return std::optional<Image>(imageOf(gradient(1, 1))); },
                                                      [&](const Image&, double) {
                                                          ++encodings;
                                                          return std::optional<QByteArray>();
                                                      });
    EXPECT_FALSE(noEncoding);
    EXPECT_EQ(encodings, 1);
}

TEST(FeedbackAttachmentTest, ThumbnailsShrinkOnlyWhenTheRungIsSmallerThanTheImage) {
    const Bytes png = ImageIO::encodePNG(imageOf(gradient(1000, 500)));
    struct Case {
        int side;
        int width;
        int height;
    } cases[] = {{1600, 1000, 500}, {1200, 1000, 500}, {900, 900, 450}, {600, 600, 300}};
    for (const auto& c : cases) {
        const auto thumb = FeedbackAttachment::thumbnail(png, c.side);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->width(), c.width);
        EXPECT_EQ(thumb->height(), c.height);
    }
}

TEST(FeedbackAttachmentTest, TransparencyComesOutWhite) {
    QImage clear(40, 30, QImage::Format_ARGB32);
    // Fully transparent pixels; JPEG has no alpha, so what they come out as is checked below.
    clear.fill(Qt::transparent);
    const auto bytes = FeedbackAttachment::fromImage(imageOf(clear));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(propertiesOf(*bytes), (ImageProperties{ImageFormat::jpeg, 40, 30}));
    const QImage pixels = decoded(*bytes).qImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(20, 15), QPoint(39, 29)}) {
        const QColor c = pixels.pixelColor(p);
        // 253 rather than 255 allows for JPEG rounding.
        EXPECT_GE(c.red(), 253);
        EXPECT_GE(c.green(), 253);
        EXPECT_GE(c.blue(), 253);
    }
}

struct FileCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::optional<std::pair<int, int>> size;  // none: no attachment
};

TEST(FeedbackAttachmentTest, FilesMeetTheLadderAndTheIntakeLimits) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Returns a maker that captures the image by value, so each case writes its own picture when
    // run.
    const auto png = [](QImage q) { return [q](const std::filesystem::path& f) { writeFile(f, ImageIO::encodePNG(imageOf(q))); }; };
    const FileCase cases[] = {
        {"small.png", png(gradient(300, 200)), std::pair{300, 200}},
        {"wide.png", png(gradient(4000, 1000)), std::pair{1600, 400}},
        // Noise at full size is far over the limit, so a lower rung is taken.
        {"noise.png", png(noise(2000, 1500)), std::pair{1200, 900}},
        {"largest-accepted.jpg", [](const std::filesystem::path& f) { writeStripedJPEG(f, 16384, 7000); },
         std::pair{1600, 684}},
        {"truncated.png",
         [](const std::filesystem::path& f) {
             Bytes bytes = ImageIO::encodePNG(imageOf(noise(200, 200)));
             // Halving the file keeps its header but cuts the data short, so it cannot be decoded.
             bytes.resize(bytes.size() / 2);
             writeFile(f, bytes);
         },
         std::nullopt},
        // Claims more pixels than any intake takes: refused from its header alone.
        {"header-too-large.png", [](const std::filesystem::path& f) { writeFile(f, testing::pngHeader(16384, 7325)); },
         std::nullopt},
        {"header-too-wide.png", [](const std::filesystem::path& f) { writeFile(f, testing::pngHeader(40000, 2)); },
         std::nullopt},
        {"text.png", [](const std::filesystem::path& f) { writeFile(f, Bytes{'h', 'e', 'l', 'l', 'o'}); }, std::nullopt},
        {"empty.png", [](const std::filesystem::path& f) { writeFile(f, {}); }, std::nullopt},
        {"missing.png", [](const std::filesystem::path&) {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::filesystem::path file = folder.filePath(c.name).toStdString();
        c.make(file);
        const auto bytes = FeedbackAttachment::fromFile(file);
        // The case name goes into the failure message so a failing row can be identified.
        ASSERT_EQ(bytes.has_value(), c.size.has_value()) << c.name;
        if (!bytes) continue;
        // Every accepted file must come out within the byte limit, at the size its case expects.
        EXPECT_LE(std::size_t(bytes->size()), FeedbackAttachment::byteLimit) << c.name;
        EXPECT_EQ(propertiesOf(*bytes), (ImageProperties{ImageFormat::jpeg, c.size->first, c.size->second})) << c.name;
    }
}

TEST(FeedbackAttachmentTest, AnImageOnItsSideComesOutUpright) {
    // A JPEG of 60 × 20 tagged "rotate 90° clockwise" is seen as 20 × 60.
    QImage wide = gradient(60, 20);
    const Bytes jpeg = ImageIO::encodeJPEG(imageOf(wide), 0.9);
    // The JPEG's opening two bytes are kept, the prepared segment is put right after them, and the
    // rest of the stream follows.
    Bytes tagged(jpeg.begin(), jpeg.begin() + 2);
    const Bytes exif{0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                     0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
    tagged.insert(tagged.end(), exif.begin(), exif.end());
    tagged.insert(tagged.end(), jpeg.begin() + 2, jpeg.end());
    const auto bytes = FeedbackAttachment::fromData(tagged);
    ASSERT_TRUE(bytes);
    // Expected width and height are swapped compared with the 60 × 20 picture, so the output is
    // upright.
    EXPECT_EQ(propertiesOf(*bytes), (ImageProperties{ImageFormat::jpeg, 20, 60}));
}

}  // namespace
}  // namespace pelmora
