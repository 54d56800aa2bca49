// BMP reading. The headers are read here: the size, for the limits, and whether the pixel
// data is all there, since Qt's reader leaves the rows of a cut file unwritten instead of
// failing. Only then does Qt's reader decode, into a bitmap made here of the size and kind
// it will ask for, so that it takes no memory of its own and none beyond the limits.
#include <algorithm>
#include <cstdint>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "platform/codecs/ImageCodecs.h"

namespace pelmora::platform::codec {

namespace {

using Kind = ImageIOError::Kind;

constexpr std::size_t fileHeaderSize = 14;
// Info header sizes Qt's reader knows: the old OS/2 one, Windows 3, OS/2 2, Windows 4 and 5.
constexpr std::uint32_t coreHeader = 12, windowsHeader = 40, os2Header = 64, v4Header = 108, v5Header = 124;
enum Compression : std::uint32_t { rgb = 0, rle8 = 1, rle4 = 2, bitFields = 3 };
constexpr std::uint32_t opaqueAlphaMask = 0xFF000000u;

std::uint32_t le16(Bytes d, std::size_t at) { return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8; }
std::uint32_t le32(Bytes d, std::size_t at) { return le16(d, at) | le16(d, at + 2) << 16; }

struct Header {
    std::int64_t width = 0, height = 0;
    std::uint32_t headerSize = 0, bitCount = 0, compression = rgb, colorsUsed = 0, alphaMask = 0;
    std::size_t dataOffset = 0;
};

Header readHeader(Bytes data) {
    if (data.size() < fileHeaderSize + 4) fail(Kind::corrupt, "The BMP data is truncated.");
    Header h;
    h.dataOffset = le32(data, 10);
    h.headerSize = le32(data, fileHeaderSize);
    const std::uint32_t size = h.headerSize;
    if (size != coreHeader && size != windowsHeader && size != os2Header && size != v4Header && size != v5Header)
        fail(Kind::unsupported, "The BMP has a kind of header that cannot be read.");
    if (data.size() < fileHeaderSize + size) fail(Kind::corrupt, "The BMP data is truncated.");
    const std::size_t at = fileHeaderSize + 4;
    std::uint32_t planes = 0;
    if (size == coreHeader) {
        h.width = le16(data, at);
        h.height = le16(data, at + 2);
        planes = le16(data, at + 4);
        h.bitCount = le16(data, at + 6);
    } else {
        h.width = std::int32_t(le32(data, at));
        const auto height = std::int32_t(le32(data, at + 4));
        // Negative: the rows are stored top down. Its size is what counts.
        if (height == INT32_MIN) fail(Kind::corrupt, "The BMP states an impossible height.");
        h.height = height;
        planes = le16(data, at + 8);
        h.bitCount = le16(data, at + 10);
        h.compression = le32(data, at + 12);
        h.colorsUsed = le32(data, at + 28);
        if (size >= v4Header) h.alphaMask = le32(data, at + 48);
    }
    if (h.width <= 0 || h.height == 0) fail(Kind::corrupt, "The BMP states no size.");
    if (planes != 1) fail(Kind::corrupt, "The BMP data is damaged.");
    return h;
}

std::int64_t rows(const Header& h) { return h.height < 0 ? -h.height : h.height; }

bool supportedLayout(const Header& h) {
    switch (h.bitCount) {
        case 1: case 24: return h.compression == rgb;
        case 4: return h.compression == rgb || h.compression == rle4;
        case 8: return h.compression == rgb || h.compression == rle8;
        case 16: case 32: return h.compression == rgb || h.compression == bitFields;
        default: return false;
    }
}

int paletteSize(const Header& h) {
    if (h.bitCount > 8) return 0;
    const std::uint32_t count = h.colorsUsed ? h.colorsUsed : 1u << h.bitCount;
    if (count > 256) fail(Kind::corrupt, "The BMP's colour table is damaged.");
    return int(count);
}

// Where the pixels start: at the stated offset, unless that points back into the headers or
// the colour table, where the reader goes on from the table instead.
std::size_t pixelStart(const Header& h) {
    std::size_t tableEnd = fileHeaderSize + h.headerSize;
    if (h.compression == bitFields && h.headerSize < v4Header) tableEnd += 12;  // three masks
    tableEnd += std::size_t(paletteSize(h)) * (h.headerSize == coreHeader ? 3 : 4);
    return std::max(tableEnd, h.dataOffset);
}

// Whether a run-length stream ends (end of bitmap, or past the last row) before the data
// does. Walks the codes without drawing.
bool runLengthStreamIsWhole(Bytes data, std::size_t at, const Header& h) {
    const std::int64_t height = rows(h);
    std::int64_t y = 0;
    while (y < height) {
        if (data.size() - at < 2) return false;
        const unsigned count = data[at], code = data[at + 1];
        at += 2;
        if (count > 0) continue;  // a run of one value
        if (code == 0) ++y;  // end of line
        else if (code == 1) return true;  // end of bitmap
        else if (code == 2) {  // a jump right and up
            if (data.size() - at < 2) return false;
            y += data[at + 1];
            at += 2;
        } else {  // literal values, padded to a 16-bit boundary
            std::size_t bytes = h.compression == rle8 ? code : (code + 1) / 2;
            bytes += bytes % 2;
            if (data.size() - at < bytes) return false;
            at += bytes;
        }
    }
    return true;
}

void requireWholePixelData(Bytes data, const Header& h) {
    const std::size_t start = pixelStart(h);
    if (start > data.size()) fail(Kind::corrupt, "The BMP data is truncated.");
    if (h.compression == rle8 || h.compression == rle4) {
        if (!runLengthStreamIsWhole(data, start, h)) fail(Kind::corrupt, "The BMP data is truncated.");
        return;
    }
    const std::uint64_t stride = (std::uint64_t(h.width) * h.bitCount + 31) / 32 * 4;
    if (std::uint64_t(data.size() - start) / stride < std::uint64_t(rows(h)))
        fail(Kind::corrupt, "The BMP data is truncated.");
}

// The kind of bitmap Qt's reader fills for this header: with alpha only where the header
// gives an alpha mask (32-bit plain data, or bit fields).
QImage::Format readerFormat(const Header& h) {
    if (h.bitCount == 1) return QImage::Format_Mono;
    if (h.bitCount <= 8) return QImage::Format_Indexed8;
    const bool alpha = h.alphaMask != 0 && (h.compression == bitFields ||
                                            (h.compression == rgb && h.bitCount == 32 && h.alphaMask == opaqueAlphaMask));
    return alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

}  // namespace

ImageProperties bmpProperties(Bytes data) {
    const Header h = readHeader(data);
    return {ImageFormat::bmp, h.width, rows(h)};
}

DecodedPixels decodeBMP(Bytes data) {
    const Header h = readHeader(data);
    requireWithinLimits(h.width, rows(h));
    if (!supportedLayout(h)) fail(Kind::unsupported, "The BMP uses a kind of data that cannot be read.");
    requireWholePixelData(data, h);

    // Cleared, so that pixels a run-length stream skips are the first colour, never old memory.
    QImage read = allocatePixels(h.width, rows(h), readerFormat(h));
    read.fill(0);
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    QBuffer device;
    device.setData(bytes);
    if (!device.open(QIODevice::ReadOnly)) fail(Kind::outOfMemory, "Not enough memory to read the BMP.");
    QImageReader reader(&device, "bmp");
    reader.setAutoDetectImageFormat(false);
    if (!reader.read(&read)) fail(Kind::corrupt, "The BMP data is damaged.");

    DecodedPixels pixels;
    pixels.image = read.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (pixels.image.isNull()) fail(Kind::outOfMemory, "Not enough memory to read the BMP.");
    return pixels;
}

}  // namespace pelmora::platform::codec
