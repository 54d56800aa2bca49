#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/codecs/ImageIO.h"
#include "platform/image/Image.h"

namespace pelmora {

namespace platform {
class Pasteboard;
struct PasteboardContents;
}

// Turning an image handed in from outside (a file, clipboard data) into an 8-bit
// premultiplied sRGB image within the size limits: each side 1 to 16,384 pixels, at most
// 120,000,000 pixels in all. Sizes are checked from the header before any decoding where
// one can be read, and every decoded image is checked again, so no bitmap over the limits
// ever reaches the editor. Nothing throws: a failure is none. The pasteboard reads are for
// the main thread; everything else keeps no state and runs on any thread.
struct ScreenshotImage {
    static constexpr const char* tooLargeText =
        "This image is too large for Pelmora (up to 16,384 px on a side).";
    static constexpr const char* unreadableText = "Could not read that image";

    // An image handed in: a file to decode later, or image bytes taken from a pasteboard
    // (shared, never changed, so copies are cheap).
    struct Pasted {
        struct File {
            std::filesystem::path path;
        };
        struct Data {
            std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        };
        std::variant<File, Data> value;
        // The image already decoded within the limits, when whoever handed it in did so;
        // it is then taken as it is instead of being decoded again.
        std::optional<platform::Image> decoded;

        static Pasted file(std::filesystem::path path) { return {File{std::move(path)}, std::nullopt}; }
        static Pasted data(std::vector<std::uint8_t> bytes) {
            return {Data{std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))}, std::nullopt};
        }

        const File* asFile() const { return std::get_if<File>(&value); }
        const Data* asData() const { return std::get_if<Data>(&value); }

        // The file's name without its extension; none for data.
        std::optional<std::string> displayName() const;
        // Why it did not load: the too-large text for a file whose header states a size over
        // the limits, else "Could not read that image" (a header that cannot be read, or
        // states a side of 0, included). Reads the file's header.
        std::string failureText() const;
    };

    // The first image file on the pasteboard, else its image data when the header size is
    // within the limits; none otherwise.
    static std::optional<Pasted> read(const platform::Pasteboard& pasteboard);
    // Whether the pasteboard's image (file or data) is known to be over the limits.
    static bool isTooLarge(const platform::Pasteboard& pasteboard);

    // The first image among what a pasteboard held that decodes within the limits, decoded:
    // its files in order (those that are images by content and name), then its image data.
    // `sawTooLarge` tells whether a file or data passed over had a header size over the
    // limits, `firstImageFile` which file was the first of an image type, found or not.
    // Reads and decodes whole files: for a background thread.
    struct Search {
        std::optional<Pasted> found;
        bool sawTooLarge = false;
        std::optional<std::filesystem::path> firstImageFile;
    };
    static Search firstDecodable(const platform::PasteboardContents& contents);

    // A file's pixel size from its header alone; none when it cannot be read.
    static std::optional<platform::ImageProperties> sourcePixelSize(const std::filesystem::path& file);
    // Decoded data within the limits, or none.
    static std::optional<platform::Image> decodeData(const std::vector<std::uint8_t>& bytes);
    // A decoded file within the limits, or none. A file whose size can be read and is over
    // the limits is refused without decoding; one whose size cannot be read is still tried.
    static std::optional<platform::Image> load(const std::filesystem::path& file);
};

}  // namespace pelmora
