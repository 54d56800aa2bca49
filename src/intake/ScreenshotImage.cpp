/*
 * Turns screenshots handed in as files or pasteboard bytes into decoded images, refusing any
 * outside the size limits. Headers are read first where possible, and every decode goes through
 * one helper that rechecks the decoded size. Decoder and header exceptions are caught and become
 * none.
 */
#include "intake/ScreenshotImage.h"

#include <exception>

#include "platform/desktop/Pasteboard.h"

namespace pelmora {

using platform::Image;
using platform::ImageIO;
using platform::ImageSizeLimits;

namespace {

// The decoder keeps to the limits as it allocates; the decoded size is checked again
// anyway, since a header that could not be read beforehand may have told it nothing.
template <class Source>
std::optional<Image> decodeWithinLimits(const Source& source) {
    try {
        Image image = ImageIO::decode(source, platform::PixelDepth::eight);
        if (!ImageSizeLimits::allow(image.width(), image.height())) return std::nullopt;
        return image;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> ScreenshotImage::Pasted::displayName() const {
    if (const File* file = asFile()) return file->path.stem().string();
    return std::nullopt;
}

std::string ScreenshotImage::Pasted::failureText() const {
    if (const File* file = asFile()) {
        const auto size = sourcePixelSize(file->path);
        // Only a readable header stating a size over the limits earns the too-large text; an
        // unreadable header falls through to the unreadable text.
        if (size && size->statesTooLarge()) return tooLargeText;
    }
    return unreadableText;
}

std::optional<ScreenshotImage::Pasted> ScreenshotImage::read(const platform::Pasteboard& pasteboard) {
    const auto image = pasteboard.readImage();
    if (!image) return std::nullopt;
    // A file on the pasteboard wins; otherwise the variant holds image data, whose bytes are
    // copied into a new shared buffer.
    if (const auto* file = std::get_if<platform::PasteboardFile>(&*image)) return Pasted::file(file->path);
    return Pasted::data(std::get<platform::PasteboardImageData>(*image).bytes);
}

bool ScreenshotImage::isTooLarge(const platform::Pasteboard& pasteboard) { return pasteboard.isTooLarge(); }

ScreenshotImage::Search ScreenshotImage::firstDecodable(const platform::PasteboardContents& contents) {
    Search search;
    for (const auto& file : contents.files) {
        if (!platform::isImageFile(file)) continue;
        // Kept even when this file later fails to decode, so a caller can still name the first
        // image file.
        if (!search.firstImageFile) search.firstImageFile = file;
        const auto size = sourcePixelSize(file);
        // A file whose header cannot be read is still decoded; only a readable header over the
        // limits skips it.
        if (size && !size->withinLimits()) {
            search.sawTooLarge = search.sawTooLarge || size->statesTooLarge();
            continue;
        }
        if (auto image = decodeWithinLimits(file)) {
            search.found = Pasted::file(file);
            search.found->decoded = std::move(image);
            return search;
        }
    }
    // Data is tried only after every file failed, in the order of the listed image types.
    for (const char* type : platform::Pasteboard::imageDataTypes) {
        const auto data = contents.data.find(type);
        if (data == contents.data.end()) continue;
        std::optional<platform::ImageProperties> size;
        // Unlike a file, data whose header cannot be read is skipped, not decoded.
        try {
            size = ImageIO::properties(std::span<const std::uint8_t>(data->second));
        } catch (const std::exception&) {
            continue;
        }
        if (!size->withinLimits()) {
            search.sawTooLarge = search.sawTooLarge || size->statesTooLarge();
            continue;
        }
        if (auto image = decodeData(data->second)) {
            search.found = Pasted::data(data->second);
            search.found->decoded = std::move(image);
            return search;
        }
    }
    return search;
}

std::optional<platform::ImageProperties> ScreenshotImage::sourcePixelSize(const std::filesystem::path& file) {
    try {
        return ImageIO::properties(file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Image> ScreenshotImage::decodeData(const std::vector<std::uint8_t>& bytes) {
    return decodeWithinLimits(std::span<const std::uint8_t>(bytes));
}

std::optional<Image> ScreenshotImage::load(const std::filesystem::path& file) {
    const auto size = sourcePixelSize(file);
    // A missing header size does not stop the decode; the decoded size is checked afterwards
    // instead.
    if (size && !size->withinLimits()) return std::nullopt;
    return decodeWithinLimits(file);
}

}  // namespace pelmora
