// JPEG writing with libjpeg-turbo. A large image is cut into bands of whole MCU rows that
// are compressed on the render pool at once; each band is one restart interval, so the
// bands' entropy-coded data joined with restart markers is exactly one baseline scan.
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/codecs/ImageCodecs.h"
#include "platform/tasks/RenderPool.h"

namespace pelmora::platform::codec {

namespace {

using Kind = ImageIOError::Kind;

constexpr int mcuSide = 16;  // 4:2:0 chroma
constexpr int bandMinimumRows = 128;

struct EncoderErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

void onError(j_common_ptr info) { std::longjmp(reinterpret_cast<EncoderErrors*>(info->err)->jump, 1); }
void onMessage(j_common_ptr, int) {}

struct Band {
    int firstRow = 0;
    int rowCount = 0;
    unsigned restartInterval = 0;  // MCUs per band; 0 for an image in one band
};

// libjpeg's destination writing into a vector that grows by doubling, instead of the
// library's memory destination, which copies its buffer at each growth.
struct VectorDestination {
    jpeg_destination_mgr manager{};
    std::vector<std::uint8_t> bytes;
    std::size_t initialSize = 1 << 16;

    static VectorDestination& of(j_compress_ptr info) { return *reinterpret_cast<VectorDestination*>(info->dest); }

    static void start(j_compress_ptr info) {
        auto& d = of(info);
        d.bytes.resize(d.initialSize);
        d.manager.next_output_byte = d.bytes.data();
        d.manager.free_in_buffer = d.bytes.size();
    }
    static boolean grow(j_compress_ptr info) {
        auto& d = of(info);
        const std::size_t used = d.bytes.size();
        try {
            d.bytes.resize(used * 2);
        } catch (const std::bad_alloc&) {
            ERREXIT(info, JERR_OUT_OF_MEMORY);
        }
        d.manager.next_output_byte = d.bytes.data() + used;
        d.manager.free_in_buffer = d.bytes.size() - used;
        return TRUE;
    }
    static void finish(j_compress_ptr info) {
        auto& d = of(info);
        d.bytes.resize(d.bytes.size() - d.manager.free_in_buffer);
    }
};

struct EncoderSession {
    jpeg_compress_struct info{};
    EncoderErrors errors;
    bool created = false;
    ~EncoderSession() {
        if (created) jpeg_destroy_compress(&info);
    }
};

// The image's pixels composited onto opaque white: premultiplied colour plus the white
// that shows through, c + (255 - a).
void flattenRow(const std::uint8_t* in, std::uint8_t* out, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* s = in + 4 * x;
        const std::uint8_t white = std::uint8_t(255 - s[3]);
        std::uint8_t* d = out + 4 * x;
        d[0] = std::uint8_t(s[0] + white);
        d[1] = std::uint8_t(s[1] + white);
        d[2] = std::uint8_t(s[2] + white);
        d[3] = 255;
    }
}

bool compressBand(EncoderSession& s, const Image& image, const Band& band, int quality,
                  std::uint8_t* rowBuffer, VectorDestination& out) {
    s.info.err = jpeg_std_error(&s.errors.manager);
    s.errors.manager.error_exit = onError;
    s.errors.manager.emit_message = onMessage;
    if (setjmp(s.errors.jump)) return false;
    jpeg_create_compress(&s.info);
    s.created = true;
    out.manager.init_destination = VectorDestination::start;
    out.manager.empty_output_buffer = VectorDestination::grow;
    out.manager.term_destination = VectorDestination::finish;
    // About a byte per pixel covers high qualities without growing.
    out.initialSize = std::max<std::size_t>(std::size_t(1) << 16, std::size_t(image.width()) * std::size_t(band.rowCount));
    s.info.dest = &out.manager;
    s.info.image_width = JDIMENSION(image.width());
    s.info.image_height = JDIMENSION(band.rowCount);
    s.info.input_components = 4;
    s.info.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&s.info);
    jpeg_set_quality(&s.info, quality, TRUE);
    s.info.dct_method = JDCT_ISLOW;
    s.info.optimize_coding = FALSE;  // the standard tables, the same in every band
    s.info.restart_interval = band.restartInterval;
    s.info.density_unit = 1;  // one pixel per point: 72 per inch
    s.info.X_density = 72;
    s.info.Y_density = 72;
    jpeg_start_compress(&s.info, TRUE);
    for (int y = 0; y < band.rowCount; ++y) {
        flattenRow(image.row(band.firstRow + y), rowBuffer, image.width());
        JSAMPROW row = rowBuffer;
        jpeg_write_scanlines(&s.info, &row, 1);
    }
    jpeg_finish_compress(&s.info);
    return true;
}

std::uint16_t bigEndian16(const unsigned char* p) { return std::uint16_t(p[0] << 8 | p[1]); }

// Where the scan's entropy-coded data starts: just after the SOS segment.
std::size_t scanDataOffset(const unsigned char* bytes, std::size_t size, std::size_t* frameHeightAt) {
    std::size_t at = 2;  // after SOI
    while (at + 4 <= size && bytes[at] == 0xFF) {
        const unsigned char marker = bytes[at + 1];
        const std::size_t length = bigEndian16(bytes + at + 2);
        if (marker == 0xC0 && frameHeightAt) *frameHeightAt = at + 5;
        at += 2 + length;
        if (marker == 0xDA) return at;
    }
    fail(Kind::encodingFailed, "The JPEG encoder gave malformed data.");
}

std::vector<Band> bandsFor(int width, int height) {
    const int mcuRows = (height + mcuSide - 1) / mcuSide;
    const int mcusPerRow = (width + mcuSide - 1) / mcuSide;
    const int workers = RenderPool::shared().threadCount() + 1;
    // A few bands per thread, so a thread that is held up elsewhere delays little.
    int bandMcuRows = std::max((mcuRows + 3 * workers - 1) / (3 * workers), bandMinimumRows / mcuSide);
    bandMcuRows = std::min(bandMcuRows, 65535 / mcusPerRow);  // the restart interval is 16 bits
    std::vector<Band> bands;
    if (bandMcuRows >= mcuRows) return {Band{0, height, 0}};
    for (int mcuRow = 0; mcuRow < mcuRows; mcuRow += bandMcuRows) {
        const int first = mcuRow * mcuSide;
        const int count = std::min(bandMcuRows * mcuSide, height - first);
        bands.push_back({first, count, unsigned(bandMcuRows * mcusPerRow)});
    }
    return bands;
}

}  // namespace

std::vector<std::uint8_t> encodeJPEG(const Image& source, double quality) {
    if (source.isNull()) fail(Kind::encodingFailed, "There is no image to encode.");
    const auto eightBit = source.toEightBit();
    if (!eightBit) fail(Kind::outOfMemory, "Not enough memory to encode the image.");
    const Image& image = *eightBit;
    const int jpegQuality = int(std::lround(std::clamp(std::isnan(quality) ? 0.0 : quality, 0.0, 1.0) * 100));

    const std::vector<Band> bands = bandsFor(image.width(), image.height());
    std::vector<VectorDestination> outputs(bands.size());
    RenderPool::shared().parallelFor(int(bands.size()), 1, [&](int begin, int end) {
        std::vector<std::uint8_t> rowBuffer(4 * std::size_t(image.width()));
        for (int i = begin; i < end; ++i) {
            EncoderSession session;
            if (!compressBand(session, image, bands[std::size_t(i)], std::max(1, jpegQuality), rowBuffer.data(),
                              outputs[std::size_t(i)]))
                fail(Kind::encodingFailed, "The JPEG encoder failed.");
        }
    });

    if (bands.size() == 1) return std::move(outputs.front().bytes);
    std::vector<std::size_t> dataStarts(outputs.size());
    std::size_t frameHeightAt = 0;
    std::size_t total = 2;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& bytes = outputs[i].bytes;
        dataStarts[i] = scanDataOffset(bytes.data(), bytes.size(), i == 0 ? &frameHeightAt : nullptr);
        if (bytes.size() < dataStarts[i] + 2) fail(Kind::encodingFailed, "The JPEG encoder gave malformed data.");
        total += bytes.size() - dataStarts[i] + 2;
    }
    if (frameHeightAt == 0) fail(Kind::encodingFailed, "The JPEG encoder gave malformed data.");

    // The first band's headers with the whole image's height, then every band's scan data
    // (without its end marker), restart markers between them, and one end marker.
    std::vector<std::uint8_t> file;
    file.reserve(total + dataStarts[0]);
    const auto& first = outputs.front().bytes;
    file.assign(first.begin(), first.begin() + std::ptrdiff_t(dataStarts[0]));
    file[frameHeightAt] = std::uint8_t(image.height() >> 8);
    file[frameHeightAt + 1] = std::uint8_t(image.height() & 0xFF);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& bytes = outputs[i].bytes;
        if (i > 0) {
            file.push_back(0xFF);
            file.push_back(std::uint8_t(0xD0 + (i - 1) % 8));
        }
        file.insert(file.end(), bytes.begin() + std::ptrdiff_t(dataStarts[i]), bytes.end() - 2);
    }
    file.push_back(0xFF);
    file.push_back(0xD9);
    return file;
}

}  // namespace pelmora::platform::codec
