// GIF reading with giflib, from memory, record by record: only the first image is decoded,
// so a long animation costs no more than its first frame. That frame is drawn on a
// transparent canvas that holds both the logical screen and the frame: writers that state an
// empty screen (0 × 0), or one smaller than the frame, still mean the whole frame to be seen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <QImage>
#include <gif_lib.h>

#include "platform/codecs/ImageCodecs.h"
#include "platform/codecs/ImageIO.h"

namespace pelmora::platform::codec {

namespace {

using Kind = ImageIOError::Kind;

// Signature, logical screen width and height.
constexpr std::size_t screenHeaderSize = 10;
constexpr int noTransparency = -1;

std::int64_t littleEndian16(const std::uint8_t* p) { return std::int64_t(p[0]) | std::int64_t(p[1]) << 8; }

struct MemoryReader {
    Bytes data;
    std::size_t at = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    if (length <= 0) return 0;
    const std::size_t n = std::min(std::size_t(length), reader->data.size() - reader->at);
    std::memcpy(out, reader->data.data() + reader->at, n);
    reader->at += n;
    return int(n);
}

[[noreturn]] void failWith(int error) {
    const char* text = GifErrorString(error);
    const std::string detail = text ? text : "unknown error";
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM) fail(Kind::outOfMemory, "Not enough memory to read the GIF.");
    if (error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON)
        fail(Kind::corrupt, "The GIF data is truncated (" + detail + ").");
    fail(Kind::corrupt, "The GIF data is damaged (" + detail + ").");
}

class GifHandle {
public:
    explicit GifHandle(Bytes data) : reader_{data} {
        int error = 0;
        gif_ = DGifOpen(&reader_, readFromMemory, &error);
        if (!gif_) failWith(error);
    }
    ~GifHandle() {
        int error = 0;
        DGifCloseFile(gif_, &error);
    }
    GifHandle(const GifHandle&) = delete;
    GifHandle& operator=(const GifHandle&) = delete;

    GifFileType* get() const { return gif_; }
    [[noreturn]] void failed() const { failWith(gif_->Error); }

private:
    MemoryReader reader_;
    GifFileType* gif_ = nullptr;
};

// The transparent colour index of a graphic control extension, and past it the rest of
// the extension's blocks.
int readExtension(const GifHandle& gif, int transparentIndex) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) gif.failed();
    if (code == GRAPHICS_EXT_FUNC_CODE && block) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparentIndex = control.TransparentColor;
    }
    while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) gif.failed();
    }
    return transparentIndex;
}

// The rows of an interlaced image arrive in four passes: every eighth row from 0, every
// eighth from 4, every fourth from 2, every second from 1.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    constexpr int starts[] = {0, 4, 2, 1};
    constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass]) order.push_back(y);
    return order;
}

// The logical screen as the header states it; either side may be 0.
struct Screen {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

Screen screenOf(Bytes data) {
    if (data.size() < screenHeaderSize) fail(Kind::corrupt, "The GIF data is truncated.");
    return {littleEndian16(data.data() + 6), littleEndian16(data.data() + 8)};
}

// The canvas holds the screen, so a screen over the limits leaves no canvas within them,
// whatever image follows.
bool exceedsLimits(Screen screen) {
    return screen.width > ImageSizeLimits::maximumSide || screen.height > ImageSizeLimits::maximumSide ||
           screen.width * screen.height > ImageSizeLimits::maximumPixels;
}

// What comes before the first image's pixels: its descriptor (place, size, interlacing and
// colour table, the table held by the handle) and the transparent index of a graphic control
// extension ahead of it.
struct FirstImage {
    GifImageDesc frame{};
    int transparentIndex = noTransparency;
};

FirstImage readUpToFirstImage(const GifHandle& gif) {
    GifFileType* g = gif.get();
    int transparentIndex = noTransparency;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(g, &record) == GIF_ERROR) gif.failed();
        switch (record) {
            case EXTENSION_RECORD_TYPE: transparentIndex = readExtension(gif, transparentIndex); break;
            case IMAGE_DESC_RECORD_TYPE:
                if (DGifGetImageDesc(g) == GIF_ERROR) gif.failed();
                if (g->Image.Width <= 0 || g->Image.Height <= 0)
                    fail(Kind::corrupt, "The GIF's first image has no size.");
                return {g->Image, transparentIndex};
            case TERMINATE_RECORD_TYPE: fail(Kind::corrupt, "The GIF holds no image.");
            default: fail(Kind::corrupt, "The GIF data is damaged.");
        }
    }
}

// The screen and the first image's rectangle together; both start at the origin or right and
// below it.
ImageProperties canvasOf(Screen screen, const GifImageDesc& frame) {
    return {ImageFormat::gif, std::max(screen.width, std::int64_t(frame.Left) + frame.Width),
            std::max(screen.height, std::int64_t(frame.Top) + frame.Height)};
}

using IndexRows = std::vector<std::vector<GifPixelType>>;

// The first image's colour indices, every row read before the canvas is taken: a file cut
// short in its pixels is refused having cost no more than the rows it holds.
IndexRows readRows(const GifHandle& gif, const GifImageDesc& frame) {
    IndexRows rows(std::size_t(frame.Height));
    for (int y : rowOrder(frame.Height, frame.Interlace)) {
        std::vector<GifPixelType>& row = rows[std::size_t(y)];
        row.resize(std::size_t(frame.Width));
        if (DGifGetLine(gif.get(), row.data(), frame.Width) == GIF_ERROR) gif.failed();
    }
    return rows;
}

// Opaque colours from the image's own colour table or else the global one; the transparent
// index and indices past the table leave the canvas transparent.
void drawRows(const IndexRows& rows, const FirstImage& first, const ColorMapObject& colors, QImage& canvas) {
    const GifImageDesc& frame = first.frame;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::uint8_t* out = canvas.scanLine(frame.Top + int(y)) + 4 * std::size_t(frame.Left);
        for (const GifPixelType index : rows[y]) {
            if (index != first.transparentIndex && index < colors.ColorCount) {
                const GifColorType& c = colors.Colors[index];
                out[0] = c.Red, out[1] = c.Green, out[2] = c.Blue, out[3] = 255;
            }
            out += 4;
        }
    }
}

}  // namespace

// The canvas the decoder would draw on. A screen over the limits is answered as it stands,
// image or none: the verdict is the same, and a header that says only that much still says
// the file is too large.
ImageProperties gifProperties(Bytes data) {
    const Screen screen = screenOf(data);
    if (exceedsLimits(screen)) return {ImageFormat::gif, screen.width, screen.height};
    GifHandle gif(data);
    return canvasOf(screen, readUpToFirstImage(gif).frame);
}

DecodedPixels decodeGIF(Bytes data) {
    const Screen screen = screenOf(data);
    // Refused before reading on, as its properties are.
    if (exceedsLimits(screen)) requireWithinLimits(screen.width, screen.height);
    GifHandle gif(data);
    const FirstImage first = readUpToFirstImage(gif);
    const ImageProperties canvas = canvasOf(screen, first.frame);
    requireWithinLimits(canvas.width, canvas.height);
    const ColorMapObject* colors = first.frame.ColorMap ? first.frame.ColorMap : gif.get()->SColorMap;
    if (!colors || !colors->Colors) fail(Kind::corrupt, "The GIF has no colour table.");

    const IndexRows rows = readRows(gif, first.frame);
    DecodedPixels pixels;
    pixels.image = allocatePixels(canvas.width, canvas.height, QImage::Format_RGBA8888_Premultiplied);
    pixels.image.fill(0);
    drawRows(rows, first, *colors, pixels.image);
    return pixels;
}

}  // namespace pelmora::platform::codec
