/*
 * Public entry points for reading and writing images. Bytes come from readFile, the format is
 * recognised by its leading magic bytes, and the matching codec returns either header properties
 * or DecodedPixels. finish then converts decoded pixels to premultiplied sRGB at 8 or 16 bits and
 * applies the orientation. Thumbnails pass the wanted side to the reader so it may decode smaller,
 * then scale the 8-bit result down. A file's properties are read first from a 1 MB prefix, and
 * from the whole file only when that prefix reads as corrupt.
 */
#include "platform/codecs/ImageIO.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/image/ColorSpace.h"
#include "platform/codecs/ImageCodecs.h"

namespace pelmora::platform {

namespace {

using codec::Bytes;
using Kind = ImageIOError::Kind;

// No image within the limits needs a bigger file (16-bit RGBA, uncompressed, is under
// 1 GB); a bigger one is refused before it is read into memory.
constexpr std::int64_t maximumFileSize = std::int64_t(1) << 30;
// Enough for the header of every format as screenshots write it; properties of a file
// whose header lies further in are read from the whole file.
constexpr std::int64_t headerPrefixSize = std::int64_t(1) << 20;

std::optional<ImageFormat> sniff(Bytes data) {
    auto starts = [&](std::initializer_list<std::uint8_t> magic, std::size_t at = 0) {
        // Checks the length first, so data shorter than a magic number is simply not that format
        // and is never read past its end.
        return data.size() >= at + magic.size() && std::equal(magic.begin(), magic.end(), data.begin() + std::ptrdiff_t(at));
    };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return ImageFormat::png;
    if (starts({0xFF, 0xD8, 0xFF})) return ImageFormat::jpeg;
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}) || starts({'I', 'I', 43, 0}) ||
        starts({'M', 'M', 0, 43}))
        return ImageFormat::tiff;
    // A HEIF file starts with its ftyp box, and the box's four-byte size comes first, so the type
    // sits at offset 4.
    if (starts({'f', 't', 'y', 'p'}, 4)) return ImageFormat::heif;
    if (starts({'G', 'I', 'F', '8', '7', 'a'}) || starts({'G', 'I', 'F', '8', '9', 'a'})) return ImageFormat::gif;
    if (starts({'B', 'M'})) return ImageFormat::bmp;
    if (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8)) return ImageFormat::webp;
    return std::nullopt;
}

ImageFormat requireFormat(Bytes data) {
    if (data.empty()) codec::fail(Kind::corrupt, "The image data is empty.");
    auto format = sniff(data);
    if (!format) {
        codec::fail(Kind::unsupported,
                    "The data is not a PNG, JPEG, TIFF, HEIF, GIF, BMP or WebP image.");
    }
    return *format;
}

// Closes the descriptor on every way out of readFile, including the exceptions that failToRead
// throws.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

[[noreturn]] void failToRead(const std::filesystem::path& file, int error) {
    codec::fail(Kind::unreadableFile,
                "Could not read \"" + file.string() + "\": " + std::strerror(error) + ".");
}

// Up to `limit` bytes from the start of the file (all of it when it is shorter), and the
// file's full size.
std::vector<std::uint8_t> readFile(const std::filesystem::path& file, std::int64_t limit,
                                   std::int64_t* fileSize = nullptr) {
    // Without blocking: opening a named pipe would otherwise wait for a writer forever. What
    // is not a regular file is refused before anything is read.
    FileDescriptor f{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (f.fd < 0) failToRead(file, errno);
    struct stat info {};
    if (::fstat(f.fd, &info) != 0) failToRead(file, errno);
    // A directory is reported as EISDIR; any other file that is not regular, such as a pipe,
    // device or socket, is reported as EINVAL.
    if (!S_ISREG(info.st_mode)) failToRead(file, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    if (fileSize) *fileSize = info.st_size;
    // Only whole-file reads are capped. A properties read, limited to headerPrefixSize, still
    // takes the first 1 MB of a 2 GB file, while decoding that file throws tooLarge.
    if (info.st_size > maximumFileSize && limit > headerPrefixSize) {
        codec::fail(Kind::tooLarge, "The file \"" + file.string() + "\" is over 1 GB.");
    }
    const auto wanted = std::size_t(std::min<std::int64_t>(info.st_size, limit));
    std::vector<std::uint8_t> bytes(wanted);
    std::size_t done = 0;
    // read may return fewer bytes than asked or be interrupted by a signal, so the loop repeats
    // until `wanted` bytes have arrived or the file ends.
    while (done < wanted) {
        const ssize_t n = ::read(f.fd, bytes.data() + done, wanted - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failToRead(file, errno);
        }
        if (n == 0) break;  // shrank while being read: what is there is decoded as it is
        done += std::size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& file) {
    // The limit is above headerPrefixSize, which turns on the 1 GB check, and above
    // maximumFileSize, so any file that is accepted is read in full.
    return readFile(file, maximumFileSize + 1);
}

codec::DecodedPixels decodePixels(Bytes data, const codec::DecodeRequest& request) {
    // The GIF, BMP and WebP readers take no request, so they ignore both the depth and the
    // thumbnail side.
    switch (requireFormat(data)) {
        case ImageFormat::png: return codec::decodePNG(data, request);
        case ImageFormat::jpeg: return codec::decodeJPEG(data, request);
        case ImageFormat::tiff: return codec::decodeTIFF(data, request);
        case ImageFormat::heif: return codec::decodeHEIF(data, request);
        case ImageFormat::gif: return codec::decodeGIF(data);
        case ImageFormat::bmp: return codec::decodeBMP(data);
        case ImageFormat::webp: return codec::decodeWebP(data);
    }
    codec::fail(Kind::unsupported, "Unknown image format.");
}

// The pixels turned so that row 0 is the top of the picture as meant to be seen.
QImage oriented(const QImage& source, int orientation) {
    // Orientation 1, and any value outside 2 to 8, returns the source as it is.
    if (orientation <= 1 || orientation > 8) return source;
    const int w = source.width(), h = source.height();
    // Orientations 5 to 8 transpose the picture, so width and height swap. For example,
    // orientation 6 turns a 4 × 3 source into 3 × 4, and output (0, 0) takes source (0, 2), the
    // bottom-left pixel, which rotates the picture 90° clockwise.
    const bool swaps = orientation >= 5;
    QImage result = codec::allocatePixels(swaps ? h : w, swaps ? w : h, source.format());
    result.setColorSpace(source.colorSpace());
    // Bytes per pixel are 4 or 8, since finish calls this only after converting to 8-bit or 64-bit
    // premultiplied RGBA; memcpy copies whole pixels.
    const int bpp = source.depth() / 8;
    const int ow = result.width(), oh = result.height();
    for (int dy = 0; dy < oh; ++dy) {
        std::uint8_t* out = result.scanLine(dy);
        for (int dx = 0; dx < ow; ++dx) {
            int sx = dx, sy = dy;
            switch (orientation) {
                case 2: sx = w - 1 - dx; break;
                case 3: sx = w - 1 - dx; sy = h - 1 - dy; break;
                case 4: sy = h - 1 - dy; break;
                case 5: sx = dy; sy = dx; break;
                case 6: sx = dy; sy = h - 1 - dx; break;
                case 7: sx = w - 1 - dy; sy = h - 1 - dx; break;
                case 8: sx = w - 1 - dy; sy = dx; break;
                default: break;
            }
            std::memcpy(out + std::size_t(dx) * std::size_t(bpp),
                        source.constScanLine(sy) + std::size_t(sx) * std::size_t(bpp), std::size_t(bpp));
        }
    }
    return result;
}

bool isDeep(QImage::Format format) {
    return format == QImage::Format_RGBA64 || format == QImage::Format_RGBA64_Premultiplied;
}

// Colour conversion to sRGB, premultiplication and orientation: what every reader's
// pixels go through to become an Image.
Image finish(codec::DecodedPixels pixels, PixelDepth maximumDepth) {
    QImage image = std::move(pixels.image);
    const QColorSpace& srgb = sRGBColorSpace();
    // An invalid space means the reader found no usable profile and the pixels are already taken
    // as sRGB. The space is set on the image first so that Qt knows what to convert from.
    if (pixels.colorSpace.isValid() && pixels.colorSpace != srgb) {
        image.setColorSpace(pixels.colorSpace);
        image.convertToColorSpace(srgb);
        if (image.isNull()) codec::fail(Kind::outOfMemory, "Not enough memory to convert the image's colours.");
    }
    // Sixteen bits are kept only when asked for and when the reader gave a 64-bit format. A 64-bit
    // source decoded with eight is reduced, and an 8-bit source asked for sixteen stays 8-bit.
    const PixelDepth depth =
        maximumDepth == PixelDepth::sixteen && isDeep(image.format()) ? PixelDepth::sixteen : PixelDepth::eight;
    const QImage::Format target = depth == PixelDepth::sixteen ? QImage::Format_RGBA64_Premultiplied
                                                               : QImage::Format_RGBA8888_Premultiplied;
    // This conversion also premultiplies straight-alpha pixels; it is skipped when the reader
    // already gave the target format.
    if (image.format() != target) {
        image.convertTo(target);
        if (image.isNull()) codec::fail(Kind::outOfMemory, "Not enough memory to convert the image.");
    }
    // Orientation runs after the conversion, so oriented only ever copies 4- or 8-byte pixels.
    image = oriented(image, pixels.orientation);
    // Labels the result sRGB even when no conversion ran and the image carried no colour space.
    image.setColorSpace(srgb);
    auto result = Image::fromQImage(image, depth);
    if (!result) codec::fail(Kind::outOfMemory, "Not enough memory for the decoded image.");
    return *result;
}

Image scaledToFit(const Image& image, int side) {
    const int w = image.width(), h = image.height();
    if (std::max(w, h) <= side) return image;
    // For example, 1000 × 335 fitted to side 100 gives tw = 100 and th = (335·100·2 + 1000) / 2000
    // = 34, rounded from an exact 33.5. A 10000 × 1 image gives th = 0, which is raised to 1.
    int tw = side, th = side;
    // Proportional, rounded half away from zero, never below one pixel.
    if (w >= h) th = std::max(1, int((std::int64_t(h) * side * 2 + w) / (2 * std::int64_t(w))));
    else tw = std::max(1, int((std::int64_t(w) * side * 2 + h) / (2 * std::int64_t(h))));
    const QImage scaled = image.qImage().scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto result = Image::fromQImage(scaled);
    if (!result) codec::fail(Kind::outOfMemory, "Not enough memory for the thumbnail.");
    return *result;
}

Image thumbnailOf(Bytes data, int maximumPixelSize) {
    const int side = std::max(1, maximumPixelSize);
    codec::DecodeRequest request;
    request.thumbnailSide = side;
    // Thumbnails are always finished at 8 bits, whatever depth the reader produced.
    return scaledToFit(finish(decodePixels(data, request), PixelDepth::eight), side);
}

}  // namespace

ImageProperties ImageIO::properties(std::span<const std::uint8_t> data) {
    switch (requireFormat(data)) {
        case ImageFormat::png: return codec::pngProperties(data);
        case ImageFormat::jpeg: return codec::jpegProperties(data);
        case ImageFormat::tiff: return codec::tiffProperties(data);
        case ImageFormat::heif: return codec::heifProperties(data);
        case ImageFormat::gif: return codec::gifProperties(data);
        case ImageFormat::bmp: return codec::bmpProperties(data);
        case ImageFormat::webp: return codec::webpProperties(data);
    }
    codec::fail(Kind::unsupported, "Unknown image format.");
}

ImageProperties ImageIO::properties(const std::filesystem::path& file) {
    std::int64_t fileSize = 0;
    const auto prefix = readFile(file, headerPrefixSize, &fileSize);
    // When the prefix already holds the whole file, any error is final and is thrown as it is.
    if (std::int64_t(prefix.size()) >= fileSize) return properties(prefix);
    try {
        return properties(prefix);
    } catch (const ImageIOError& error) {
        // The header may lie beyond the prefix (a TIFF directory at the end, a long
        // metadata segment): read the rest before giving up.
        if (error.kind() != Kind::corrupt) throw;
    }
    return properties(readWholeFile(file));
}

Image ImageIO::decode(std::span<const std::uint8_t> data, PixelDepth maximumDepth) {
    codec::DecodeRequest request;
    // The depth goes both to the reader, which may then keep more bits, and to finish, which
    // decides the output format.
    request.maximumDepth = maximumDepth;
    return finish(decodePixels(data, request), maximumDepth);
}

Image ImageIO::decode(const std::filesystem::path& file, PixelDepth maximumDepth) {
    return decode(readWholeFile(file), maximumDepth);
}

Image ImageIO::thumbnail(std::span<const std::uint8_t> data, int maximumPixelSize) {
    return thumbnailOf(data, maximumPixelSize);
}

Image ImageIO::thumbnail(const std::filesystem::path& file, int maximumPixelSize) {
    return thumbnailOf(readWholeFile(file), maximumPixelSize);
}

std::vector<std::uint8_t> ImageIO::encodePNG(const Image& image) { return codec::encodePNG(image); }

std::vector<std::uint8_t> ImageIO::encodeJPEG(const Image& image, double quality) {
    return codec::encodeJPEG(image, quality);
}

}  // namespace pelmora::platform
