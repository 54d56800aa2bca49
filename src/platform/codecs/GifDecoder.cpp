// GIF reading with giflib, from memory, record by record: only the first image is decoded,
// so a long animation costs no more than its first frame. That frame is drawn on a
// transparent canvas of the logical screen's size; what lies outside the screen is cut off.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "platform/codecs/ImageCodecs.h"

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

// Reads the first image's rows and draws them on `canvas`: opaque colours from the image's
// own colour table or else the global one; the transparent index and indices past the
// table leave the canvas transparent.
void drawFirstImage(const GifHandle& gif, int transparentIndex, QImage& canvas) {
    GifFileType* g = gif.get();
    if (DGifGetImageDesc(g) == GIF_ERROR) gif.failed();
    const GifImageDesc& frame = g->Image;
    if (frame.Width <= 0 || frame.Height <= 0) fail(Kind::corrupt, "The GIF's first image has no size.");
    // Its pixels are all decoded, wherever it lies, so it must keep to the limits too.
    requireWithinLimits(frame.Width, frame.Height);
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : g->SColorMap;
    if (!colors || !colors->Colors) fail(Kind::corrupt, "The GIF has no colour table.");

    std::vector<GifPixelType> line(std::size_t(frame.Width));
    const int canvasWidth = canvas.width(), canvasHeight = canvas.height();
    for (int y : rowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(g, line.data(), frame.Width) == GIF_ERROR) gif.failed();
        const std::int64_t canvasY = std::int64_t(frame.Top) + y;
        if (canvasY >= canvasHeight) continue;
        std::uint8_t* out = canvas.scanLine(int(canvasY));
        const int visible = int(std::clamp<std::int64_t>(std::int64_t(canvasWidth) - frame.Left, 0, frame.Width));
        for (int x = 0; x < visible; ++x) {
            const int index = line[std::size_t(x)];
            if (index == transparentIndex || index >= colors->ColorCount) continue;
            const GifColorType& c = colors->Colors[index];
            std::uint8_t* p = out + 4 * (std::size_t(frame.Left) + std::size_t(x));
            p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
        }
    }
}

}  // namespace

ImageProperties gifProperties(Bytes data) {
    if (data.size() < screenHeaderSize) fail(Kind::corrupt, "The GIF data is truncated.");
    return {ImageFormat::gif, littleEndian16(data.data() + 6), littleEndian16(data.data() + 8)};
}

DecodedPixels decodeGIF(Bytes data) {
    const ImageProperties screen = gifProperties(data);
    requireWithinLimits(screen.width, screen.height);
    GifHandle gif(data);

    DecodedPixels pixels;
    pixels.image = allocatePixels(screen.width, screen.height, QImage::Format_RGBA8888_Premultiplied);
    pixels.image.fill(0);
    int transparentIndex = noTransparency;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) gif.failed();
        switch (record) {
            case EXTENSION_RECORD_TYPE: transparentIndex = readExtension(gif, transparentIndex); break;
            case IMAGE_DESC_RECORD_TYPE: drawFirstImage(gif, transparentIndex, pixels.image); return pixels;
            case TERMINATE_RECORD_TYPE: fail(Kind::corrupt, "The GIF holds no image.");
            default: fail(Kind::corrupt, "The GIF data is damaged.");
        }
    }
}

}  // namespace pelmora::platform::codec
