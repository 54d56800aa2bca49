// Thousands of damaged files through every reader: each must give a valid image within the
// limits or an ImageIOError, never crash, hang, throw anything else or take memory past
// what the limits allow. Deterministic: the mutations come from a fixed seed.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>
#include <zlib.h>


#include "platform/codecs/ImageFileMakers.h"
#include "platform/codecs/ImageFormatMakers.h"
#include "platform/codecs/ImageIO.h"
#include "support/AllocationWatch.h"

namespace pelmora::platform {
namespace {

using namespace testing;
using pelmora::testing::AllocationWatch;

// Counts, for the current seed, the mutants whose plain decode returned an image; it is reset
// after the unchanged run so that only mutants count, and the test then checks it lies strictly
// between zero and the number of mutants.
int decodedCount = 0;

// The most one decode may take at once: a 16-bit bitmap of 120,000,000 pixels, with room
// for a row or two.
constexpr std::size_t allocationCeiling = std::size_t(120'000'000) * 8 + (std::size_t(16) << 20);

// An xorshift generator: the whole mutation sequence follows from the starting state, so a failure
// labelled "#i" comes back on every run. The state must not start at zero, because shifts and xors
// of zero stay zero and next() would then return zero forever.
struct Mutator {
    std::uint64_t state;

    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Gives a value in [0, n); when n is 0 it returns 0 instead of taking a modulo by zero.
    std::size_t below(std::size_t n) { return n ? std::size_t(next() % n) : 0; }

    // Takes its own copy, so every mutant is one to three edits away from the seed file and damage
    // never builds up across mutants. If an edit empties the data, the loop stops early.
    Bytes mutate(Bytes data) {
        // Case 1 keeps only the low byte of an entry, so 0x4001 is written as 0x01 and 0xFFFF as
        // 0xFF.
        static const std::uint32_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x4000, 0x4001, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
        const int count = 1 + int(below(3));
        for (int i = 0; i < count && !data.empty(); ++i) {
            const std::size_t at = below(data.size());
            // Seven edits with equal odds: flip one bit, write a table byte, write a 32-bit table
            // value, truncate, erase a run, insert a run, or write a random byte.
            switch (below(7)) {
                case 0: data[at] ^= std::uint8_t(1u << below(8)); break;
                case 1: data[at] = std::uint8_t(interesting[below(std::size(interesting))]); break;
                case 2: {  // a 32-bit field, either byte order
                    const std::uint32_t v = interesting[below(std::size(interesting))];
                    const bool big = below(2) == 0;
                    // The loop stops at the end of the data, so a field that starts in the last
                    // three bytes is written only in part. A big-endian 0x80000000 is written as
                    // 80 00 00 00, and a little-endian one as 00 00 00 80.
                    for (std::size_t k = 0; k < 4 && at + k < data.size(); ++k)
                        data[at + k] = std::uint8_t(big ? v >> (24 - 8 * k) : v >> (8 * k));
                    break;
                }
                // Since at < size, this always shortens the data; with at == 0 it empties it and
                // ends the loop.
                case 3: data.resize(at); break;
                // Removes 1 to 16 bytes, clamped to the end of the data.
                case 4: data.erase(data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(std::min(data.size(), at + 1 + below(16)))); break;
                // Inserts 1 to 8 copies of a single random byte.
                case 5: data.insert(data.begin() + std::ptrdiff_t(at), 1 + below(8), std::uint8_t(next())); break;
                default: data[at] = std::uint8_t(next()); break;
            }
        }
        return data;
    }
};

// ASSERT_FALSE returns from this helper on a null image, so the size check runs only on a real
// image.
void expectValid(const Image& image) {
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(ImageSizeLimits::allow(image.width(), image.height()));
}

// Runs every reader on `data`; anything but an image within the limits or an ImageIOError fails.
void exercise(const Bytes& data, const std::string& label) {
    // The span and the lambdas below refer to `data`, which must stay alive until every reader has
    // returned.
    const std::span<const std::uint8_t> span(data);
    // An ImageIOError passes if it carries a message. Any other std::exception is a failure. A
    // throw not derived from std::exception is not caught here.
    auto guarded = [&](const char* what, const std::function<void()>& f) {
        try {
            f();
        } catch (const ImageIOError& error) {
            EXPECT_FALSE(error.message().empty()) << label << " " << what;
        } catch (const std::exception& other) {
            ADD_FAILURE() << label << " " << what << ": unexpected " << other.what();
        }
    };
    guarded("properties", [&] { ImageIO::properties(span); });
    // Only the plain 8-bit decode adds to decodedCount.
    guarded("decode", [&] { expectValid(ImageIO::decode(span)); ++decodedCount; });
    guarded("deep decode", [&] { expectValid(ImageIO::decode(span, PixelDepth::sixteen)); });
    guarded("thumbnail", [&] {
        const Image t = ImageIO::thumbnail(span, 7);
        expectValid(t);
        EXPECT_LE(std::max(t.width(), t.height()), 7);
    });
}

// Recomputes the checksum of every whole PNG chunk, so that damage reaches the
// decompressor and the row filters instead of stopping at the checksum test.
void repairPngChecksums(Bytes& data) {
    // Skips the 8-byte signature. Each chunk takes 12 bytes plus its data: a 4-byte big-endian
    // length, a 4-byte type, the data, and a 4-byte CRC.
    std::size_t at = 8;
    while (at + 12 <= data.size()) {
        const std::size_t length = std::size_t(data[at]) << 24 | std::size_t(data[at + 1]) << 16 |
                                   std::size_t(data[at + 2]) << 8 | data[at + 3];
        // The subtraction cannot wrap because the loop condition keeps at + 12 within the size. A
        // chunk whose length runs past the end stops the repair, so later chunks keep whatever
        // checksum they had.
        if (length > data.size() - at - 12) break;
        // The PNG CRC covers the type and the data, which are length + 4 bytes starting after the
        // length field.
        const std::uint32_t crc = std::uint32_t(::crc32(0, data.data() + at + 4, uInt(length + 4)));
        // The CRC is stored big-endian right after the chunk data.
        for (int k = 0; k < 4; ++k) data[at + 8 + length + std::size_t(k)] = std::uint8_t(crc >> (24 - 8 * k));
        at += 12 + length;
    }
}

// `mutants` is how many damaged copies are made from this file. `isPng` turns on the checksum
// repair.
struct Seed {
    const char* name;
    Bytes file;
    int mutants;
    bool isPng = false;
};

std::vector<Seed> seeds() {
    auto pixel = [](int x, int y) {
        return Pixel8{std::uint8_t(x * 15), std::uint8_t(y * 15), std::uint8_t((x * y) % 200), std::uint8_t(55 + x * 12)};
    };
    // The colour is scaled by alpha so that no channel exceeds alpha. For example, pixel(2, 1) =
    // (30, 15, 2, 79) becomes (9, 4, 0, 79).
    const Image image = makeImage(17, 12, [&](int x, int y) {
        Pixel8 p = pixel(x, y);
        p.r = std::uint8_t(p.r * p.a / 255), p.g = std::uint8_t(p.g * p.a / 255), p.b = std::uint8_t(p.b * p.a / 255);
        return p;
    });
    // Gives 16 RGB pixels, or 48 bytes, one row of the 16-pixel-wide progressive JPEG below.
    auto rgbRow = [](int y) {
        Bytes r;
        for (int x = 0; x < 16; ++x) r.insert(r.end(), {std::uint8_t(x * 16), std::uint8_t(y * 16), 90});
        return r;
    };
    std::vector<Seed> list;
    list.push_back({"png rgba", ImageIO::encodePNG(image), 1500, true});
    list.push_back({"png palette interlaced",
                    writePng({13, 9, PNG_COLOR_TYPE_PALETTE, 4, true, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}}, {255, 128}, {},
                              [](int y) { return Bytes(7, std::uint8_t(y % 3 * 0x11)); }}),
                    1000, true});
    list.push_back({"png 16-bit grey alpha",
                    writePng({5, 4, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {}, {}, {}, [](int y) { return Bytes(20, std::uint8_t(y * 40)); }}),
                    800, true});
    list.push_back({"jpeg baseline", ImageIO::encodeJPEG(image, 0.92), 1200});
    list.push_back({"jpeg progressive with exif", writeJpeg({16, 16, 80, true, false, 6, rgbRow}), 1000});
    list.push_back({"tiff lzw rgba", writeTiff({9, 8, 4, 8, 1, false, COMPRESSION_LZW, {}, [](int y) { return Bytes(36, std::uint8_t(y * 30)); }}), 1000});
    list.push_back({"tiff 16-bit rgb", writeTiff({6, 5, 3, 16, 3, false, COMPRESSION_NONE, {}, [](int y) { return Bytes(36, std::uint8_t(y * 50)); }}), 600});
    list.push_back({"heif", writeHeif(16, 16, true, pixel, 50), 400});

    // Picks one of the eight colours in `colours`.
    auto index = [](int x, int y) { return std::uint8_t((x * 3 + y) % 8); };
    const std::vector<GifColorType> colours{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                            {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {90, 90, 90}};
    const GifFrame first{1, 2, 14, 9, true, {}, 3, index};
    const GifFrame second{0, 0, 17, 12, false, colours, -1, index};
    list.push_back({"gif animated, interlaced, transparent", writeGif({17, 12, colours, {first, second}}), 1000});
    list.push_back({"bmp 32-bit with alpha",
                    writeBmp({124, 9, -7, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
                              bmpRows(9, 7, 32, true, pixel)}),
                    800});
    const FormatBytes runs{3, 1, 2, 2, 0, 0, 0, 4, 1, 2, 3, 0, 0, 2, 1, 1, 2, 3, 0, 0, 0, 1};
    list.push_back({"bmp run-length", writeBmp({40, 6, 4, 8, 1, {}, {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}, runs}), 800});
    list.push_back({"webp lossless", writeWebp(17, 12, WebpKind::lossless, pixel), 800});
    list.push_back({"webp lossy with alpha", writeWebp(16, 16, WebpKind::lossy, pixel), 800});
    list.push_back({"webp animated", writeAnimatedWebp(12, 9, {pixel, [](int x, int y) { return Pixel8{std::uint8_t(x * 20), 0, std::uint8_t(y * 20), 255}; }}), 800});
    return list;
}

// Each seed is first read unchanged, then its mutants are read. The largest allocation is checked
// once, at the end.
TEST(ImageIOFuzz, DamagedFilesGiveImagesOrClearErrors) {
    const AllocationWatch watch;
    // A fixed non-zero starting state, as the generator needs.
    Mutator mutator{0x9E3779B97F4A7C15ull};
    for (const Seed& seed : seeds()) {
        // An empty seed file stops the test here instead of fuzzing nothing.
        ASSERT_FALSE(seed.file.empty()) << seed.name;
        exercise(seed.file, std::string(seed.name) + " (unchanged)");
        // The unchanged file must decode, so that failures among its mutants come from the damage.
        expectValid(ImageIO::decode(std::span<const std::uint8_t>(seed.file)));
        decodedCount = 0;
        for (int i = 0; i < seed.mutants; ++i) {
            Bytes mutant = mutator.mutate(seed.file);
            // Three mutants in four get their checksums repaired. The rest (i = 0, 4, 8, …) keep
            // broken checksums, so the checksum rejection is exercised too.
            if (seed.isPng && i % 4 != 0) repairPngChecksums(mutant);
            exercise(mutant, std::string(seed.name) + " #" + std::to_string(i));
        }
        // The mutations reach both outcomes, or they test nothing.
        EXPECT_GT(decodedCount, 0) << seed.name;
        // At least one mutant of each seed must fail to decode.
        EXPECT_LT(decodedCount, seed.mutants) << seed.name;
    }
    // When the build does not track allocations, the memory bound is not checked.
    if (AllocationWatch::tracks) {
        EXPECT_LE(watch.largest(), allocationCeiling);
    }
}

}  // namespace
}  // namespace pelmora::platform
