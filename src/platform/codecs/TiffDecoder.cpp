// TIFF reading with libtiff, from memory. libtiff's RGBA interface reads every
// photometric interpretation and compression it knows as 8-bit premultiplied RGBA; plain
// 16-bit RGB and RGBA in strips keep their depth when the caller asks.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <cstring>
#include <mutex>

#include <tiffio.h>

#include "platform/codecs/ImageCodecs.h"

namespace pelmora::platform::codec {

namespace {

using Kind = ImageIOError::Kind;

// libtiff may not take more than this in one allocation (a strip, a tile, a tag).
constexpr tmsize_t maximumSingleAllocation = tmsize_t(256) << 20;

// The in-memory stream libtiff reads through the callbacks below. at is the read offset and may
// lie past the end after a seek. message starts as generic text and is replaced by the error
// handler, so a later failure can report it.
struct MemoryFile {
    Bytes data;
    toff_t at = 0;
    char message[200] = "The TIFF data is damaged.";
};

// Returns 0 at or past the end. Otherwise it copies at most the bytes that remain, and a short
// count tells libtiff the data has run out.
tsize_t readProc(thandle_t handle, tdata_t out, tsize_t size) {
    auto* f = static_cast<MemoryFile*>(handle);
    if (size <= 0 || f->at >= f->data.size()) return 0;
    const auto n = std::min<std::size_t>(std::size_t(size), f->data.size() - std::size_t(f->at));
    std::memcpy(out, f->data.data() + f->at, n);
    f->at += n;
    return tsize_t(n);
}

// The file is opened read-only, so any write reports that nothing was written.
tsize_t writeProc(thandle_t, tdata_t, tsize_t) { return 0; }

// SEEK_SET keeps base 0. A target past the end is allowed, and readProc then returns 0. An offset
// that would wrap the unsigned position returns all ones, which libtiff takes as failure.
toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = f->at;
    else if (whence == SEEK_END) base = f->data.size();
    if (offset > std::numeric_limits<toff_t>::max() - base) return toff_t(-1);
    f->at = base + offset;
    return f->at;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->data.size(); }

// Hands libtiff the buffer itself so it can read without copying. The const_cast only satisfies
// the callback's type, since the file is open for reading.
int mapProc(thandle_t handle, tdata_t* base, toff_t* size) {
    auto* f = static_cast<MemoryFile*>(handle);
    *base = const_cast<std::uint8_t*>(f->data.data());
    *size = f->data.size();
    return 1;
}

void unmapProc(thandle_t, tdata_t, toff_t) {}

// libtiff's text is cut to 160 characters and wrapped in the damaged-data message. The fail calls
// that follow a libtiff error pass this message on.
int onError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* f = static_cast<MemoryFile*>(user);
    char text[160];
    std::vsnprintf(text, sizeof text, format, args);
    std::snprintf(f->message, sizeof f->message, "The TIFF data is damaged (%s).", text);
    return 1;
}

// Warnings are dropped.
int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

void silenceGlobalHandlers() {
    // Errors raised before a handle exists still go to the global handlers, which print.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

// Owns the stream and the libtiff handle. libtiff's callbacks and error handlers hold &file_, so
// copying is deleted, which also leaves the class without moves.
class TiffHandle {
public:
    // file_ is declared before tiff_ and therefore exists before the open that points at it. If
    // the open fails, the message is whatever the error handler wrote, or the default text.
    explicit TiffHandle(Bytes data) : file_{data} {
        silenceGlobalHandlers();
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options) fail(Kind::outOfMemory, "Not enough memory to read the TIFF.");
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, maximumSingleAllocation);
        TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &file_);
        TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &file_);
        tiff_ = TIFFClientOpenExt("memory", "r", &file_, readProc, writeProc, seekProc, closeProc, sizeProc,
                                  mapProc, unmapProc, options);
        TIFFOpenOptionsFree(options);
        if (!tiff_) fail(Kind::corrupt, file_.message);
    }
    ~TiffHandle() {
        if (tiff_) TIFFClose(tiff_);
    }
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* get() const { return tiff_; }
    const char* message() const { return file_.message; }

    // An absent tag reads as 0. field16 also falls back to libtiff's default for the tag, and then
    // to the given value.
    std::uint32_t field32(ttag_t tag) const {
        std::uint32_t v = 0;
        return TIFFGetField(tiff_, tag, &v) ? v : 0;
    }
    std::uint16_t field16(ttag_t tag, std::uint16_t fallback) const {
        std::uint16_t v = fallback;
        return TIFFGetFieldDefaulted(tiff_, tag, &v) ? v : fallback;
    }

private:
    MemoryFile file_;
    TIFF* tiff_ = nullptr;
};

// Returns a default QColorSpace when the file has no ICC profile.
QColorSpace profileOf(const TiffHandle& t) {
    std::uint32_t length = 0;
    void* data = nullptr;
    if (!TIFFGetField(t.get(), TIFFTAG_ICCPROFILE, &length, &data) || !data) return {};
    return colorSpaceFromICC(QByteArray(static_cast<const char*>(data), qsizetype(length)));
}

// 16-bit RGB or RGBA, chunky, in strips: read row by row to keep the depth.
bool isPlainDeep(const TiffHandle& t) {
    const auto spp = t.field16(TIFFTAG_SAMPLESPERPIXEL, 1);
    return !TIFFIsTiled(t.get()) && t.field16(TIFFTAG_BITSPERSAMPLE, 1) == 16 &&
           t.field16(TIFFTAG_PHOTOMETRIC, 0) == PHOTOMETRIC_RGB &&
           t.field16(TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_CONTIG &&
           t.field16(TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) == SAMPLEFORMAT_UINT && (spp == 3 || spp == 4);
}

void readDeep(const TiffHandle& t, DecodedPixels& pixels, int width, int height) {
    const int spp = t.field16(TIFFTAG_SAMPLESPERPIXEL, 1);
    // Four samples count as premultiplied only when the first extra sample is declared associated
    // alpha; unassociated or unspecified alpha is kept straight.
    bool associated = false;
    if (spp == 4) {
        std::uint16_t count = 0;
        std::uint16_t* kinds = nullptr;
        associated = TIFFGetField(t.get(), TIFFTAG_EXTRASAMPLES, &count, &kinds) && count > 0 &&
                     kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    pixels.image = allocatePixels(width, height, associated ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64);
    const tmsize_t lineSize = TIFFScanlineSize(t.get());
    // The scanline must hold at least width × samples × 2 bytes, so the per-pixel reads below stay
    // inside it. For a 100-pixel RGBA row that is 800 bytes.
    if (lineSize < tmsize_t(width) * spp * 2) fail(Kind::corrupt, "The TIFF data is damaged.");
    // The extra element covers an odd scanline size when it is converted to 16-bit units.
    std::vector<std::uint16_t> line(std::size_t(lineSize) / 2 + 1);
    for (int y = 0; y < height; ++y) {
        if (TIFFReadScanline(t.get(), line.data(), std::uint32_t(y), 0) < 0) fail(Kind::corrupt, t.message());
        auto* out = reinterpret_cast<std::uint16_t*>(pixels.image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint16_t* s = line.data() + std::size_t(x) * std::size_t(spp);
            out[4 * x] = s[0];
            out[4 * x + 1] = s[1];
            out[4 * x + 2] = s[2];
            // RGB without alpha becomes fully opaque.
            out[4 * x + 3] = spp == 4 ? s[3] : 0xFFFF;
        }
    }
}

void readRGBA(const TiffHandle& t, DecodedPixels& pixels, int width, int height) {
    char message[1024] = {};
    // Checks the layout first, so an unsupported one is reported as such rather than as damage.
    if (!TIFFRGBAImageOK(t.get(), message)) {
        fail(Kind::unsupported, std::string("The TIFF has a layout that cannot be read (") + message + ").");
    }
    TIFFRGBAImage rgba{};
    if (!TIFFRGBAImageBegin(&rgba, t.get(), 0, message)) fail(Kind::corrupt, t.message());
    rgba.req_orientation = rgba.orientation;  // turned later, with every other format
    pixels.image = allocatePixels(width, height, QImage::Format_RGBA8888_Premultiplied);
    // TIFFRGBAImageGet fills one contiguous width × height raster, so image rows must have no
    // padding.
    if (pixels.image.bytesPerLine() != qsizetype(width) * 4) fail(Kind::unsupported, "Unexpected bitmap layout.");
    const int ok = TIFFRGBAImageGet(&rgba, reinterpret_cast<std::uint32_t*>(pixels.image.bits()),
                                    std::uint32_t(width), std::uint32_t(height));
    // Ends the read before checking the result, so its resources are released on both paths.
    TIFFRGBAImageEnd(&rgba);
    if (!ok) fail(Kind::corrupt, t.message());
}

}  // namespace

ImageProperties tiffProperties(Bytes data) {
    TiffHandle t(data);
    return {ImageFormat::tiff, t.field32(TIFFTAG_IMAGEWIDTH), t.field32(TIFFTAG_IMAGELENGTH)};
}

DecodedPixels decodeTIFF(Bytes data, const DecodeRequest& request) {
    TiffHandle t(data);
    // Dimensions are read as 64-bit values and checked against the limits before they are narrowed
    // to int.
    const std::int64_t width = t.field32(TIFFTAG_IMAGEWIDTH), height = t.field32(TIFFTAG_IMAGELENGTH);
    requireWithinLimits(width, height);
    DecodedPixels pixels;
    pixels.colorSpace = profileOf(t);
    pixels.orientation = t.field16(TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // An out-of-range orientation is treated as 1, top-left.
    if (pixels.orientation < 1 || pixels.orientation > 8) pixels.orientation = 1;
    // The 16-bit path is taken only when the caller asks for it and the layout is plain.
    // Everything else is read through the 8-bit RGBA path.
    if (request.maximumDepth == PixelDepth::sixteen && isPlainDeep(t)) readDeep(t, pixels, int(width), int(height));
    else readRGBA(t, pixels, int(width), int(height));
    return pixels;
}

}  // namespace pelmora::platform::codec
