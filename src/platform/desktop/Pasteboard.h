#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/codecs/ImageIO.h"

namespace pelmora::platform {

// What a pasteboard holds, as far as images go: the local files it names, in order, and
// its data under the image types read here (Pasteboard::imageDataTypes).
struct PasteboardContents {
    std::vector<std::filesystem::path> files;
    std::map<std::string, std::vector<std::uint8_t>> data;

    bool operator==(const PasteboardContents&) const = default;
};

// An image found on a pasteboard: a file to be read later, or image bytes whose header
// gave a size within the limits.
struct PasteboardFile {
    std::filesystem::path path;
    bool operator==(const PasteboardFile&) const = default;
};
struct PasteboardImageData {
    std::vector<std::uint8_t> bytes;
    ImageProperties properties;
    bool operator==(const PasteboardImageData&) const = default;
};
using PasteboardImage = std::variant<PasteboardFile, PasteboardImageData>;

// The clipboard. A write replaces everything on it with PNG bytes and nothing else. Reads
// never decode: sizes come from image headers, files are only opened when they are regular
// files (a FIFO, a device or a folder is passed over without blocking) and no more than a
// header is read. Main thread only.
class Pasteboard {
public:
    static constexpr const char* pngType = "image/png";
    static constexpr const char* tiffType = "image/tiff";
    static constexpr const char* jpegType = "image/jpeg";
    static constexpr const char* gifType = "image/gif";
    static constexpr const char* bmpType = "image/bmp";
    static constexpr const char* webpType = "image/webp";
    // Every type of image data the reader decodes, in the order a pasteboard's data is tried.
    static constexpr std::array<const char*, 6> imageDataTypes{pngType, tiffType, jpegType,
                                                               gifType, bmpType, webpType};

    virtual ~Pasteboard() = default;

    // Clears the pasteboard and puts `png` on it as "image/png". False, with nothing
    // changed, when the bytes are not PNG data.
    bool writePNG(std::span<const std::uint8_t> png);
    virtual PasteboardContents contents() const = 0;

    // The first file that is an image by its content and name, else the first image data
    // whose header is readable and within the limits; none otherwise (also for data whose
    // header gives a size over the limits).
    std::optional<PasteboardImage> readImage() const;
    // Whether the pasteboard's image is over the limits: the first file's header size
    // (whatever its type), else the first readable image data's. False when no size can
    // be read, a stated side of 0 included. Used to pick an error text after readImage gave
    // none.
    bool isTooLarge() const;

    // The system clipboard.
    static Pasteboard& general();

protected:
    virtual void replaceWithPNG(std::span<const std::uint8_t> png) = 0;
};

// A pasteboard in memory for tests.
class MemoryPasteboard : public Pasteboard {
public:
    PasteboardContents contents() const override { return contents_; }
    void setContents(PasteboardContents contents) { contents_ = std::move(contents); }
    // How many writes replaced the contents.
    int writeCount() const { return writeCount_; }

protected:
    void replaceWithPNG(std::span<const std::uint8_t> png) override;

private:
    PasteboardContents contents_;
    int writeCount_ = 0;
};

// Whether a file is a regular file that is an image by its content and name (its first
// bytes are read; what is not a regular file is passed over without blocking). Any thread.
bool isImageFile(const std::filesystem::path& file);

// The header size of an image file, without decoding and without blocking on what is not
// a regular file; none when the file cannot be read or its header not understood.
std::optional<ImageProperties> imageFileProperties(const std::filesystem::path& file);

}  // namespace pelmora::platform
