// JPEG reading with libjpeg-turbo. Thumbnails use its DCT scaling, so a large photo is
// decoded at an eighth, a quarter or a half of its size when that is enough.
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/image/ColorSpace.h"
#include "platform/codecs/ImageCodecs.h"

namespace pelmora::platform::codec {

namespace {

using Kind = ImageIOError::Kind;

// A damaged progressive file can hold thousands of scans, each a pass over the image.
constexpr int maximumScans = 500;
// The coefficient buffer of a progressive 120,000,000-pixel image fits in this.
constexpr long maximumWorkingMemory = 1L << 30;

// manager must stay the first member. libjpeg holds a pointer to it as info->err, and the handlers
// below cast that pointer to the whole JpegErrors. message keeps its default text until a handler
// writes a more specific one.
struct JpegErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX + 64] = "The JPEG data is damaged.";
};

// libjpeg's error_exit must not return to the library. So after formatting the reason, it jumps
// back to the setjmp of whichever step is running, and that step then returns false.
void onError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    std::snprintf(errors->message, sizeof errors->message, "The JPEG data is damaged (%s).", text);
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
    // Data that ends early would be padded with grey: refuse it as truncated instead.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        auto* errors = reinterpret_cast<JpegErrors*>(info->err);
        std::snprintf(errors->message, sizeof errors->message, "The JPEG data is truncated.");
        std::longjmp(errors->jump, 1);
    }
}

// libjpeg calls this as it works; once the input passes 500 scans, it aborts the decode the same
// way an error does.
void onProgress(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > maximumScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(info->err);
        std::snprintf(errors->message, sizeof errors->message, "The JPEG data is damaged (too many scans).");
        std::longjmp(errors->jump, 1);
    }
}

// Not copyable, because info.err and info.progress point into this same object. created lets the
// destructor free only what jpeg_create_decompress made, and nothing when creation itself failed.
struct JpegSession {
    jpeg_decompress_struct info{};
    JpegErrors errors;
    jpeg_progress_mgr progress{};
    bool created = false;

    JpegSession() = default;
    ~JpegSession() {
        if (created) jpeg_destroy_decompress(&info);
    }
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;
};

// Each step below runs under its own setjmp; only plain values live in its frame.
bool open(JpegSession& s, Bytes data, bool wantsMetadata) {
    s.info.err = jpeg_std_error(&s.errors.manager);
    s.errors.manager.error_exit = onError;
    s.errors.manager.emit_message = onMessage;
    if (setjmp(s.errors.jump)) return false;
    jpeg_create_decompress(&s.info);
    s.created = true;
    // Set only after jpeg_create_decompress, which creates info.mem; this caps libjpeg's working
    // memory at 1 GB.
    s.info.mem->max_memory_to_use = maximumWorkingMemory;
    s.progress.progress_monitor = onProgress;
    s.info.progress = &s.progress;
    jpeg_mem_src(&s.info, data.data(), static_cast<unsigned long>(data.size()));
    // Opening for properties passes no metadata flag, so the APP1 and APP2 segments are skipped
    // rather than kept in memory.
    if (wantsMetadata) {
        jpeg_save_markers(&s.info, JPEG_APP0 + 1, 0xFFFF);  // EXIF
        jpeg_save_markers(&s.info, JPEG_APP0 + 2, 0xFFFF);  // ICC
    }
    jpeg_read_header(&s.info, TRUE);
    return true;
}

// When no profile is found, it outputs null and 0. A profile that is found is allocated by libjpeg
// with malloc, so decodeJPEG frees it with std::free.
bool readProfile(JpegSession& s, JOCTET** profile, unsigned* length) {
    if (setjmp(s.errors.jump)) return false;
    if (!jpeg_read_icc_profile(&s.info, profile, length)) {
        *profile = nullptr;
        *length = 0;
    }
    return true;
}

bool start(JpegSession& s) {
    if (setjmp(s.errors.jump)) return false;
    jpeg_start_decompress(&s.info);
    return true;
}

bool readRows(JpegSession& s, JSAMPROW* rows) {
    if (setjmp(s.errors.jump)) return false;
    // jpeg_read_scanlines may deliver fewer rows than asked, so the loop keeps passing the row
    // pointers from output_scanline onward; a call that gives no rows is treated as failure.
    while (s.info.output_scanline < s.info.output_height) {
        const JDIMENSION got = jpeg_read_scanlines(&s.info, rows + s.info.output_scanline,
                                                   s.info.output_height - s.info.output_scanline);
        if (got == 0) return false;
    }
    return true;
}

int orientationOf(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && m->data_length > 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
            return exifOrientation(Bytes(m->data + 6, m->data_length - 6));
    }
    return 1;
}

// The smallest DCT scale (in eighths) whose longer side still reaches `side`.
int scaleFor(const jpeg_decompress_struct& info, int side) {
    const std::int64_t longer = std::max(info.image_width, info.image_height);
    for (int m = 1; m < 8; ++m) {
        if ((longer * m + 7) / 8 >= side) return m;
    }
    return 8;
}

// Turns 4-channel CMYK into opaque RGBA in place, with R = (255 − C)(255 − K) / 255 rounded, and
// likewise for G and B. With an Adobe marker the stored channels are used as they are; all others
// are flipped first.
void convertCMYK(QImage& image, bool inverted) {
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            unsigned c = p[0], m = p[1], ye = p[2], k = p[3];
            if (!inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
            p[0] = std::uint8_t((c * k + 127) / 255);
            p[1] = std::uint8_t((m * k + 127) / 255);
            p[2] = std::uint8_t((ye * k + 127) / 255);
            p[3] = 255;
        }
    }
}

}  // namespace

ImageProperties jpegProperties(Bytes data) {
    JpegSession s;
    if (!open(s, data, false)) fail(Kind::corrupt, s.errors.message);
    return {ImageFormat::jpeg, std::int64_t(s.info.image_width), std::int64_t(s.info.image_height)};
}

DecodedPixels decodeJPEG(Bytes data, const DecodeRequest& request) {
    JpegSession s;
    if (!open(s, data, true)) fail(Kind::corrupt, s.errors.message);
    // Checked against the full stated size before any pixel memory is taken, even for a thumbnail
    // that will decode smaller.
    requireWithinLimits(s.info.image_width, s.info.image_height);

    DecodedPixels pixels;
    pixels.orientation = orientationOf(s.info);
    JOCTET* profile = nullptr;
    unsigned profileLength = 0;
    if (readProfile(s, &profile, &profileLength) && profile) {
        pixels.colorSpace = colorSpaceFromICC(QByteArray(reinterpret_cast<const char*>(profile), qsizetype(profileLength)));
        std::free(profile);
    }

    const bool cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
    if (cmyk) pixels.colorSpace = QColorSpace();  // a CMYK profile does not describe the RGB made here
    // JCS_EXT_RGBA makes libjpeg write four bytes per pixel, alpha 255, straight into the RGBA8888
    // rows. CMYK also gives four bytes per pixel, which are converted after reading.
    s.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    s.info.dct_method = JDCT_ISLOW;
    if (request.thumbnailSide > 0) {
        s.info.scale_num = unsigned(scaleFor(s.info, request.thumbnailSide));
        s.info.scale_denom = 8;
    }
    if (!start(s)) fail(Kind::corrupt, s.errors.message);
    // Both output colour spaces chosen above give four components; anything else would not match
    // the 4-byte rows.
    if (s.info.output_components != 4) fail(Kind::unsupported, "The JPEG has a colour layout that cannot be read.");

    // When finish will convert colours, the pixels are left unpremultiplied. Otherwise they are
    // marked premultiplied, which for fully opaque pixels means the same bytes, and this spares
    // finish a conversion.
    const bool converts = pixels.colorSpace.isValid() && pixels.colorSpace != sRGBColorSpace();
    pixels.image = allocatePixels(s.info.output_width, s.info.output_height,
                                  converts ? QImage::Format_RGBA8888 : QImage::Format_RGBA8888_Premultiplied);
    std::vector<JSAMPROW> rows(s.info.output_height);
    for (int y = 0; y < pixels.image.height(); ++y) rows[std::size_t(y)] = pixels.image.scanLine(y);
    if (!readRows(s, rows.data())) fail(Kind::corrupt, s.errors.message);
    if (cmyk) convertCMYK(pixels.image, s.info.saw_Adobe_marker);
    return pixels;
}

}  // namespace pelmora::platform::codec
