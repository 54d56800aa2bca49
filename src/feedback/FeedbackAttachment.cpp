/*
 * Produces the feedback screenshot by trying the ladder's rungs in order. Each rung makes a fresh
 * thumbnail from the original source and encodes it as JPEG, stopping at the first result that
 * fits the byte limit. Data, in-memory images (through PNG) and files are first checked against
 * the decoder's intake limits. Every decode or encode failure, whether thrown or empty, becomes an
 * empty result.
 */
#include "feedback/FeedbackAttachment.h"

#include <QImage>
#include <QPainter>

#include "platform/codecs/ImageIO.h"
#include "platform/image/ColorSpace.h"

namespace pelmora {

using platform::Image;
using platform::ImageIO;

namespace {

std::optional<Image> flattenedOnWhite(const Image& image) {
    // RGB32 has no alpha, so filling it white and painting the source over it composites any
    // transparent pixels onto white.
    QImage opaque(image.width(), image.height(), QImage::Format_RGB32);
    if (opaque.isNull()) return std::nullopt;
    opaque.fill(Qt::white);
    {
        // The painter is scoped so painting ends before the color space is set and the image is
        // copied out.
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image.qImage());
    }
    opaque.setColorSpace(platform::sRGBColorSpace());
    return Image::fromQImage(opaque);
}

std::optional<QByteArray> encodedJPEG(const Image& image, double quality) {
    try {
        const auto bytes = ImageIO::encodeJPEG(image, quality);
        if (bytes.empty()) return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    } catch (...) {
        return std::nullopt;
    }
}

bool withinLimits(std::span<const std::uint8_t> data) {
    try {
        return ImageIO::properties(data).withinLimits();
    } catch (...) {
        return false;
    }
}

}  // namespace

std::optional<QByteArray> FeedbackAttachment::climb(const Thumbnailer& thumbnail, const Encoder& encode) {
    for (const Rung& rung : ladder) {
        const auto image = thumbnail(rung.longestSide);
        if (!image) return std::nullopt;
        const auto bytes = encode(*image, rung.quality);
        if (!bytes) return std::nullopt;
        // For example, 1,200,000 bytes at 1600/0.8 moves on to the next rung, while 700,000 bytes
        // at 1600/0.6 is returned.
        if (std::size_t(bytes->size()) <= byteLimit) return bytes;
    }
    return std::nullopt;
}

std::optional<Image> FeedbackAttachment::thumbnail(std::span<const std::uint8_t> data, int longestSide) {
    // Runs again on every rung, since fromData routes each rung's thumbnail through here.
    if (!withinLimits(data)) return std::nullopt;
    try {
        return flattenedOnWhite(ImageIO::thumbnail(data, longestSide));
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QByteArray> FeedbackAttachment::fromData(std::span<const std::uint8_t> data) {
    if (!withinLimits(data)) return std::nullopt;
    return climb([data](int side) { return thumbnail(data, side); }, encodedJPEG);
}

std::optional<QByteArray> FeedbackAttachment::fromImage(const Image& image) {
    std::vector<std::uint8_t> png;
    try {
        // PNG is lossless, so the ladder starts from the exact pixels of the image in memory.
        png = ImageIO::encodePNG(image);
    } catch (...) {
        return std::nullopt;
    }
    return fromData(png);
}

std::optional<QByteArray> FeedbackAttachment::fromFile(const std::filesystem::path& file) {
    try {
        // The header first: a file that claims more pixels than any intake accepts is
        // refused before its pixels are read.
        if (!ImageIO::properties(file).withinLimits()) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    const auto thumbnailOfFile = [&file](int side) -> std::optional<Image> {
        try {
            return flattenedOnWhite(ImageIO::thumbnail(file, side));
        } catch (...) {
            return std::nullopt;
        }
    };
    return climb(thumbnailOfFile, encodedJPEG);
}

}  // namespace pelmora
