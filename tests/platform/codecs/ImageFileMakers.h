/*
 * Builds small image files in memory for reader tests by driving libpng, libjpeg, libtiff and
 * libheif directly. Spec structs give size, layout and metadata, plus a callback that returns the
 * raw samples of each row. Each writer runs its library from header to end and returns the encoded
 * bytes. TIFF goes through a temporary file because libtiff writes to a path. A hand-made box
 * writer and byte-search helpers pull boxes out of an encoded HEIF and reassemble them into a
 * one-tile grid, or overwrite its stated sizes.
 */
#pragma once

// Small image files written with the codec libraries themselves, so the readers are tested
// on files that did not come from our own encoders.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QTemporaryDir>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>

#include "platform/image/Image.h"

namespace pelmora::platform::testing {

using Bytes = std::vector<std::uint8_t>;

// Copies each callback pixel byte for byte into the buffer row at offset 4 * x, so the values are
// stored unchanged, then freezes the buffer into an Image.
inline Image makeImage(int width, int height, const std::function<Pixel8(int, int)>& pixel) {
    auto buffer = ImageBuffer::make(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Pixel8 p = pixel(x, y);
            std::memcpy(buffer->row(y) + 4 * x, &p, 4);
        }
    return std::move(*buffer).freeze();
}

// Raw rows as the PNG stores them (big-endian samples), one vector per row.
struct PngSpec {
    int width = 1, height = 1;
    // A libpng colour type; with bitDepth it fixes how many bytes the row callback must return,
    // e.g. RGB at 16 bits needs 6 bytes a pixel.
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // Written as a PLTE chunk only when non-empty; paletteAlpha likewise becomes a tRNS chunk only
    // when non-empty.
    std::vector<png_color> palette;
    std::vector<std::uint8_t> paletteAlpha;
    Bytes iccProfile;
    // Called once for each y from 0 to height - 1, before any row is written.
    std::function<Bytes(int y)> row;
};

// libpng write callback: the io pointer is the vector given to png_set_write_fn, and each chunk of
// encoded bytes is appended to it.
inline void appendTo(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// The output lives only in the vector, so a flush has nothing to do.
inline void noFlush(png_structp) {}

inline Bytes writePng(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendTo, noFlush);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Optional chunks go on the info struct before png_write_info, since that call emits
    // everything that precedes the image data.
    if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    if (!spec.iccProfile.empty())
        png_set_iCCP(png, info, "profile", 0, spec.iccProfile.data(), png_uint_32(spec.iccProfile.size()));
    png_write_info(png, info);
    // All rows are gathered first because png_write_image takes row pointers for the whole image
    // and runs any interlace passes itself; the row vectors must outlive that call.
    std::vector<Bytes> rows;
    for (int y = 0; y < spec.height; ++y) rows.push_back(spec.row(y));
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Straight RGBA rows of an image, as a PNG or TIFF stores them.
inline Bytes straightRow(const Image& image, int y, int channels) {
    Bytes row;
    for (int x = 0; x < image.width(); ++x) {
        const Pixel8 p = image.pixel(x, y);
        // Undoes premultiplication with rounding, (c * 255 + a / 2) / a; e.g. c = 64, a = 128
        // gives (16320 + 64) / 128 = 128. A clear pixel gives 0.
        auto un = [&](std::uint8_t c) { return p.a == 0 ? 0 : std::uint8_t((c * 255 + p.a / 2) / p.a); };
        row.push_back(un(p.r));
        row.push_back(un(p.g));
        row.push_back(un(p.b));
        // Any channel count other than 4 drops alpha and gives three bytes a pixel.
        if (channels == 4) row.push_back(p.a);
    }
    return row;
}

struct JpegSpec {
    int width = 1, height = 1;
    int quality = 95;
    bool progressive = false;
    // When set, the row callback must give four CMYK samples a pixel instead of three RGB ones.
    bool cmyk = false;
    int exifOrientation = 0;  // 0: no EXIF
    // RGB (or CMYK) samples of row y.
    std::function<Bytes(int y)> row;
    Bytes iccProfile = {};
};

// A minimal EXIF block for an APP1 marker whose single entry carries the orientation; only that
// value varies between calls.
inline Bytes exifWithOrientation(int orientation) {
    return {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,  // header, IFD at 8
            1, 0,                                                   // one entry
            0x12, 0x01, 3, 0, 1, 0, 0, 0, std::uint8_t(orientation), 0, 0, 0,
            0, 0, 0, 0};
}

// Compresses into a buffer that jpeg_mem_dest allocates; size and buffer are final only after
// jpeg_finish_compress, so they are copied into a vector and the buffer is freed afterwards.
inline Bytes writeJpeg(const JpegSpec& spec) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(spec.width);
    info.image_height = JDIMENSION(spec.height);
    info.input_components = spec.cmyk ? 4 : 3;
    info.in_color_space = spec.cmyk ? JCS_CMYK : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space and component count must be set
    // before it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, spec.quality, TRUE);
    if (spec.progressive) jpeg_simple_progression(&info);
    // Markers can only be written after jpeg_start_compress and before the first scanline, which
    // is why EXIF and ICC come here.
    jpeg_start_compress(&info, TRUE);
    if (spec.exifOrientation) {
        const Bytes exif = exifWithOrientation(spec.exifOrientation);
        // APP0 + 1 is the APP1 marker that holds EXIF.
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
    }
    if (!spec.iccProfile.empty())
        jpeg_write_icc_profile(&info, spec.iccProfile.data(), unsigned(spec.iccProfile.size()));
    for (int y = 0; y < spec.height; ++y) {
        Bytes row = spec.row(y);
        JSAMPROW p = row.data();
        // One row per call: the pointer array has a single entry, and the row vector must stay
        // alive for the call.
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

struct TiffSpec {
    int width = 1, height = 1;
    // 1 or 2 give greyscale and 3 or 4 give RGB, with 2 and 4 carrying an extra alpha sample; see
    // writeTiff.
    int samplesPerPixel = 3;
    int bitsPerSample = 8;
    int orientation = 1;
    // Marks the extra sample as associated (premultiplied) or unassociated alpha; it is ignored
    // when there is no extra sample.
    bool associatedAlpha = false;
    // A libtiff COMPRESSION_ constant, applied to every strip.
    int compression = COMPRESSION_NONE;
    Bytes iccProfile;
    std::function<Bytes(int y)> row;  // samples of row y, native byte order for 16 bits
};

// Reads a whole file in 64 KiB chunks; a file that cannot be opened gives an empty vector, not an
// error.
inline Bytes readAll(const QString& path) {
    Bytes out;
    FILE* f = std::fopen(path.toLocal8Bit().constData(), "rb");
    if (!f) return out;
    unsigned char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out.insert(out.end(), chunk, chunk + n);
    std::fclose(f);
    return out;
}

// The file goes into a QTemporaryDir that removes it when the function returns; TIFFClose must
// come before readAll so the file is complete when it is read back.
inline Bytes writeTiff(const TiffSpec& spec) {
    QTemporaryDir dir;
    const QString path = dir.filePath("image.tiff");
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w");
    // Unlike the other writers, a failure here throws instead of returning empty bytes.
    if (!tiff) throw std::runtime_error("cannot write TIFF fixture");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(spec.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(spec.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(spec.samplesPerPixel));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(spec.bitsPerSample));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, std::uint16_t(spec.orientation));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, std::uint16_t(spec.compression));
    // Four rows per strip, so any image taller than four rows spans several strips.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(4));
    // Grey plus alpha and RGB plus alpha both need the EXTRASAMPLES tag to say what the extra
    // sample means.
    if (spec.samplesPerPixel == 4 || spec.samplesPerPixel == 2) {
        std::uint16_t kind = spec.associatedAlpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (!spec.iccProfile.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, std::uint32_t(spec.iccProfile.size()), spec.iccProfile.data());
    for (int y = 0; y < spec.height; ++y) {
        Bytes row = spec.row(y);
        // Rows are written in order from 0; the trailing 0 is the sample plane, the only one under
        // contiguous planar layout.
        TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0);
    }
    TIFFClose(tiff);
    return readAll(path);
}

// A HEVC-coded HEIF of straight RGBA pixels; nothing when no encoder is available.
inline Bytes writeHeif(int width, int height, bool alpha, const std::function<Pixel8(int, int)>& pixel,
                       int quality = 90) {
    // Fills one interleaved 8-bit plane, 3 or 4 bytes a pixel depending on alpha, from the
    // straight callback values. The plane is encoded into the context, which is then written
    // through a heif_writer that appends to a vector.
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, quality);
    heif_image* image = nullptr;
    heif_image_create(width, height, heif_colorspace_RGB, alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                      &image);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Pixel8 p = pixel(x, y);
            // Rows advance by the library's stride, which can be larger than width times bytes per
            // pixel, so the offset is not computed from width alone.
            std::uint8_t* d = plane + y * stride + x * (alpha ? 4 : 3);
            d[0] = p.r, d[1] = p.g, d[2] = p.b;
            if (alpha) d[3] = p.a;
        }
    heif_context_encode_image(context, image, encoder, nullptr, nullptr);
    // Encoder and image can go once encoded; the context keeps the encoded item until it is
    // written and freed.
    heif_encoder_release(encoder);
    heif_image_release(image);
    Bytes out;
    // The first field is the writer API version; the lambda captures nothing, so it converts to
    // the C callback, and user is the output vector passed to heif_context_write.
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* user) {
                           auto* o = static_cast<Bytes*>(user);
                           const auto* b = static_cast<const std::uint8_t*>(data);
                           o->insert(o->end(), b, b + size);
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_context_write(context, &writer, &out);
    heif_context_free(context);
    return out;
}

// HEIF boxes for the files below: big-endian fields and boxes around a payload.
struct BoxWriter {
    Bytes bytes;
    // Appends the low size bytes of v, most significant first; e.g. be(0x0102, 2) appends 01 02,
    // and be(0x0102, 1) appends only 02.
    BoxWriter& be(std::uint64_t v, int size) {
        for (int i = size - 1; i >= 0; --i) bytes.push_back(std::uint8_t(v >> (8 * i)));
        return *this;
    }
    BoxWriter& text(const char* t) {
        bytes.insert(bytes.end(), t, t + std::strlen(t));
        return *this;
    }
    BoxWriter& raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // A box; with a version, a full box with no flags.
    static Bytes box(const char* type, const Bytes& payload, int version = -1) {
        BoxWriter w;
        // The size counts the 8-byte header, the 4-byte version-and-flags word when present, and
        // the payload; e.g. an 8-byte payload with a version gives 20.
        w.be(8 + payload.size() + (version >= 0 ? 4 : 0), 4).text(type);
        // The version goes in the top byte, leaving the three flag bytes zero.
        if (version >= 0) w.be(std::uint32_t(version) << 24, 4);
        return w.raw(payload).bytes;
    }
};

// The whole box of the given type, the first one in the file.
inline Bytes heifBox(const Bytes& file, const char* type) {
    // Searches the raw bytes for the four type letters instead of walking the box tree, and reads
    // the four bytes before the match as the box's big-endian size.
    const auto at = std::search(file.begin(), file.end(), type, type + 4);
    // A match in the first four bytes has no room for a size field before it.
    if (at == file.end() || at - file.begin() < 4) return {};
    const auto start = std::size_t(at - file.begin()) - 4;
    const std::size_t size = std::size_t(file[start]) << 24 | std::size_t(file[start + 1]) << 16 |
                             std::size_t(file[start + 2]) << 8 | file[start + 3];
    // The box is returned with its header, and its stated size is taken as is.
    return Bytes(file.begin() + std::ptrdiff_t(start), file.begin() + std::ptrdiff_t(start + size));
}

// Every size property of a HEIF set to claim width x height.
inline Bytes withStatedHeifSize(Bytes file, std::uint32_t width, std::uint32_t height) {
    const char ispe[] = "ispe";
    // Visits every ispe match, the tile's and the grid's alike, so every stated size is
    // overwritten.
    for (auto at = file.begin(); (at = std::search(at, file.end(), ispe, ispe + 4)) != file.end(); ++at) {
        // The 4 type bytes and 4 version-and-flags bytes come before the 4-byte big-endian width
        // and then the height.
        const auto field = std::size_t(at - file.begin()) + 8;  // after the type and version
        for (int i = 0; i < 4; ++i) {
            file[field + std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
            file[field + 4 + std::size_t(i)] = std::uint8_t(height >> (24 - 8 * i));
        }
    }
    return file;
}

// Three independent size claims, so a test can make the descriptor, the grid's property and the
// tile's property disagree.
struct HeifGridSpec {
    std::uint16_t width, height;          // what the grid's descriptor says
    std::uint32_t statedWidth, statedHeight;  // what its size property says
    std::uint32_t tileWidth, tileHeight;  // what the tile's size property says
};

// A HEIF whose primary image is a grid of one tile: the single HEVC picture of `single` (a
// file writeHeif made without alpha).
inline Bytes heifGridOfOne(const Bytes& single, const HeifGridSpec& grid) {
    // Reuses the brand, handler and HEVC configuration boxes of a file libheif wrote, so only the
    // item structure around the picture is built by hand.
    const Bytes ftyp = heifBox(single, "ftyp"), hdlr = heifBox(single, "hdlr"), hvcC = heifBox(single, "hvcC");
    const Bytes mdat = heifBox(single, "mdat");
    // Any missing box, or an mdat shorter than its own header, gives an empty result.
    if (ftyp.empty() || hdlr.empty() || hvcC.empty() || mdat.size() < 8) return {};
    // The coded picture is the mdat payload after its 8-byte header.
    const Bytes picture(mdat.begin() + 8, mdat.end());
    // A version-2 item info entry: item id, protection index 0, the four-letter item type and an
    // empty name.
    auto infe = [](int id, const char* type) {
        return BoxWriter::box("infe", BoxWriter().be(std::uint32_t(id), 2).be(0, 2).text(type).be(0, 1).bytes, 2);
    };
    auto ispe = [](std::uint32_t w, std::uint32_t h) { return BoxWriter::box("ispe", BoxWriter().be(w, 4).be(h, 4).bytes, 0); };
    // Version and flags zero, one row and one column, then the output width and height as 16-bit
    // fields, which is why the spec's width and height are 16-bit.
    const Bytes descriptor = BoxWriter().be(0, 2).be(0, 2).be(grid.width, 2).be(grid.height, 2).bytes;
    // Item 1 is the tile, item 2 the grid; properties: the tile's configuration and size, the
    // grid's size.
    auto meta = [&](std::uint32_t pictureOffset) {
        // Two entries, each giving item id, construction method, data reference index and one
        // extent with a 4-byte offset and length. The tile's extent points into the file at
        // pictureOffset, and the grid's, with construction method 1, points into idat at offset 0.
        BoxWriter iloc;
        iloc.be(0x44, 1).be(0x00, 1).be(2, 2);
        iloc.be(1, 2).be(0, 2).be(0, 2).be(1, 2).be(pictureOffset, 4).be(picture.size(), 4);
        iloc.be(2, 2).be(1, 2).be(0, 2).be(1, 2).be(0, 4).be(descriptor.size(), 4);
        const Bytes ipco = BoxWriter::box("ipco", BoxWriter()
                                                      .raw(hvcC)
                                                      .raw(ispe(grid.tileWidth, grid.tileHeight))
                                                      .raw(ispe(grid.statedWidth, grid.statedHeight))
                                                      .bytes);
        // Entry count 2, then for each item its id, a count of associations and one-byte indices
        // into ipco's property list.
        const Bytes ipma = BoxWriter::box("ipma", BoxWriter().be(2, 4).be(1, 2).be(2, 1).be(0x81, 1).be(0x02, 1)
                                                      .be(2, 2).be(1, 1).be(0x03, 1).bytes, 0);
        // pitm makes item 2, the grid, the primary image; dimg says the grid is built from item 1;
        // idat holds the descriptor that the grid's iloc entry points into.
        return BoxWriter::box(
            "meta",
            BoxWriter()
                .raw(hdlr)
                .raw(BoxWriter::box("pitm", BoxWriter().be(2, 2).bytes, 0))
                .raw(BoxWriter::box("iinf", BoxWriter().be(2, 2).raw(infe(1, "hvc1")).raw(infe(2, "grid")).bytes, 0))
                .raw(BoxWriter::box("iref", BoxWriter::box("dimg", BoxWriter().be(2, 2).be(1, 2).be(1, 2).bytes), 0))
                .raw(BoxWriter::box("iprp", BoxWriter().raw(ipco).raw(ipma).bytes))
                .raw(BoxWriter::box("iloc", iloc.bytes, 1))
                .raw(BoxWriter::box("idat", descriptor))
                .bytes,
            0);
    };
    // The tile's offset depends on meta's size, but meta's size does not depend on the offset,
    // whose field is always 4 bytes. So meta is built once with 0 to measure it, then again with
    // the real offset: past ftyp, meta and mdat's 8-byte header.
    const std::size_t metaSize = meta(0).size();
    return BoxWriter()
        .raw(ftyp)
        .raw(meta(std::uint32_t(ftyp.size() + metaSize + 8)))
        .raw(BoxWriter::box("mdat", picture))
        .bytes;
}

}  // namespace pelmora::platform::testing
