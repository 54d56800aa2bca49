/*
 * Shared helpers for the format readers: failures thrown as ImageIOError, bitmap allocation that
 * checks the size limits before taking memory, turning an ICC profile into a colour space, and
 * reading the EXIF orientation from a TIFF structure.
 */
#include "platform/codecs/ImageCodecs.h"

#include <new>

#include "platform/image/ColorSpace.h"
#include "platform/image/PixelStore.h"

namespace pelmora::platform::codec {

void fail(ImageIOError::Kind kind, const std::string& message) { throw ImageIOError(kind, message); }

void requireWithinLimits(std::int64_t width, std::int64_t height) {
    if (!ImageSizeLimits::allow(width, height)) {
        fail(ImageIOError::Kind::tooLarge,
             "The image is " + std::to_string(width) + " × " + std::to_string(height) +
                 " pixels; each side must be 1 to 16,384 pixels and the whole at most "
                 "120,000,000 pixels.");
    }
}

QImage allocatePixels(std::int64_t width, std::int64_t height, QImage::Format format) {
    requireWithinLimits(width, height);
    // The int casts cannot overflow, because requireWithinLimits above has already held each side
    // to at most 16,384.
    QImage image = PixelStore::newQImage(int(width), int(height), format);
    if (image.isNull()) {
        fail(ImageIOError::Kind::outOfMemory,
             "Not enough memory for an image of " + std::to_string(width) + " × " +
                 std::to_string(height) + " pixels.");
    }
    return image;
}

QColorSpace colorSpaceFromICC(const QByteArray& profile) {
    if (profile.isEmpty()) return {};
    QColorSpace space = QColorSpace::fromIccProfile(profile);
    // A profile Qt cannot parse gives an invalid space, which readers treat as sRGB, just as they
    // treat no profile at all.
    return space.isValid() ? space : QColorSpace();
}

namespace {

struct TiffReader {
    Bytes data;
    bool bigEndian = false;

    // Reads `size` bytes at `at` in the data's byte order. It does no bounds check of its own, so
    // callers must keep `at + size` inside the data. For example, bytes 0x12 0x34 read as 0x1234
    // big-endian and as 0x3412 little-endian.
    std::uint32_t read(std::size_t at, int size) const {
        std::uint32_t v = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint32_t b = data[at + std::size_t(i)];
            v |= bigEndian ? b << (8 * (size - 1 - i)) : b << (8 * i);
        }
        return v;
    }
};

}  // namespace

int exifOrientation(Bytes tiff) {
    if (tiff.size() < 8) return 1;
    TiffReader r{tiff};
    if (tiff[0] == 'M' && tiff[1] == 'M') r.bigEndian = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I')) return 1;
    if (r.read(2, 2) != 42) return 1;
    const std::size_t ifd = r.read(4, 4);
    // Leaves room for the two-byte entry count; each entry is then checked against the data's end
    // before it is read.
    if (ifd > tiff.size() - 2) return 1;
    const std::size_t count = r.read(ifd, 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (entry + 12 > tiff.size()) return 1;
        if (r.read(entry, 2) != 0x0112) continue;  // Orientation, a SHORT
        if (r.read(entry + 2, 2) != 3) return 1;
        // A single SHORT sits in the first two bytes of the entry's four-byte value field; values
        // outside 1 to 8 fall back to upright.
        const std::uint32_t value = r.read(entry + 8, 2);
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

}  // namespace pelmora::platform::codec
