// ImageIO against the libraries' own defaults: PNG encoding and decoding against libpng,
// JPEG encoding speed. Both test images are made here, deterministically.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <png.h>

#include "platform/image/Image.h"
#include "platform/codecs/ImageIO.h"

using namespace pelmora::platform;

namespace {

// Xorshift generator with the 13/17/5 shifts. A state of 0 stays 0 forever, so the seeds must be
// nonzero; the fixed seeds make every run draw the same images.
struct Random {
    std::uint32_t state;
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// Clips the rectangle to the buffer, so it may start at negative coordinates or run past the
// edges. With x0 = -5 and w = 10, columns 0 to 4 are filled.
void fillRect(ImageBuffer& b, int x0, int y0, int w, int h, Pixel8 c) {
    for (int y = std::max(0, y0); y < std::min(b.height(), y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(b.width(), x0 + w); ++x) std::memcpy(b.row(y) + 4 * x, &c, 4);
}

// Windows with title bars and sidebars over a desktop, filled with lines of glyph-like
// strokes with anti-aliased edges: what a screenshot of documents and code looks like.
Image screenshotLike(int width, int height) {
    // The buffer is left uninitialised because the next line covers every pixel.
    auto b = *ImageBuffer::make(width, height, PixelDepth::eight, ImageBuffer::Initial::uninitialised);
    fillRect(b, 0, 0, width, height, {58, 74, 110, 255});
    Random r{12345};
    // Sixty-four 7 × 10 coverage masks. Each value is 0 with chance 5/10, 255 with chance 3/10,
    // and otherwise between 60 and 209, which gives the partly covered edge pixels.
    std::vector<std::array<std::uint8_t, 70>> glyphs(64);
    for (auto& g : glyphs) {
        for (auto& v : g) {
            const auto k = r.next() % 10;
            v = k < 5 ? 0 : (k < 8 ? 255 : std::uint8_t(60 + r.next() % 150));
        }
    }
    struct Window { int x, y, w, h; Pixel8 paper, ink, bar; };
    const Window windows[] = {
        {80, 60, width * 55 / 100, height * 80 / 100, {255, 255, 255, 255}, {30, 30, 30, 255}, {225, 225, 228, 255}},
        {width * 50 / 100, height * 15 / 100, width * 45 / 100, height * 75 / 100, {40, 42, 54, 255}, {190, 230, 160, 255}, {30, 31, 40, 255}},
    };
    for (const auto& w : windows) {
        fillRect(b, w.x, w.y, w.w, w.h, w.paper);
        // Each window gets a 56-row title bar and, below it, a 260-pixel sidebar in the bar
        // colour.
        fillRect(b, w.x, w.y, w.w, 56, w.bar);
        fillRect(b, w.x, w.y + 56, 260, w.h - 56, w.bar);
        // Text lines are 24 rows apart, starting 90 rows below the window top. A line is drawn
        // only while its top plus 14 lies inside the window, which leaves room for the 10-row
        // glyphs.
        for (int line = w.y + 90; line + 14 < w.y + w.h; line += 24) {
            // Lines start 290 to 329 pixels right of the window edge, past the sidebar. `end`
            // pulls each line back by a random amount up to half the window width, giving ragged
            // line ends.
            int x = w.x + 290 + int(r.next() % 40);
            const int end = w.x + w.w - 40 - int(r.next() % (w.w / 2));
            // The test keeps the glyph's 7 columns left of `end`.
            while (x + 7 < end) {
                const auto& g = glyphs[r.next() % glyphs.size()];
                for (int gy = 0; gy < 10; ++gy)
                    for (int gx = 0; gx < 7; ++gx) {
                        const unsigned t = g[std::size_t(gy * 7 + gx)];
                        std::uint8_t* p = b.row(line + gy) + 4 * (x + gx);
                        for (int c = 0; c < 3; ++c) {
                            const unsigned paper = (&w.paper.r)[c], ink = (&w.ink.r)[c];
                            // Blends paper and ink by coverage, with rounding to nearest: t = 0
                            // gives the paper, t = 255 the ink, and paper 255, ink 30, t = 128
                            // gives (255·127 + 30·128 + 127)/255 = 142.
                            p[c] = std::uint8_t((paper * (255 - t) + ink * t + 127) / 255);
                        }
                        p[3] = 255;
                    }
                x += 8;
                // Glyphs advance 8 pixels, and about one step in six adds 8 more for a word gap.
                if (r.next() % 6 == 0) x += 8;
            }
        }
    }
    return std::move(b).freeze();
}

// A diagonal two-colour gradient with photographic grain.
Image grainyGradient(int width, int height) {
    auto b = *ImageBuffer::make(width, height, PixelDepth::eight, ImageBuffer::Initial::uninitialised);
    Random r{777};
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = b.row(y);
        for (int x = 0; x < width; ++x) {
            // t runs from 0 at the top-left to just under 1 at the bottom-right. At t = 0.5 the
            // base colour is (160, 150, 145) before grain.
            const double t = (double(x) / width + double(y) / height) / 2;
            // Grain from -6 to +6, clamped per channel so it cannot wrap around 0 or 255.
            const int grain = int(r.next() % 13) - 6;
            const int base[3] = {int(250 - 180 * t), int(120 + 60 * t), int(60 + 170 * t)};
            for (int c = 0; c < 3; ++c) row[4 * x + c] = std::uint8_t(std::clamp(base[c] + grain, 0, 255));
            row[4 * x + 3] = 255;
        }
    }
    return std::move(b).freeze();
}

const Image& testImage(int which) {
    // Both images are built once, on the first call, and are shared by every benchmark. Argument 0
    // selects the screenshot, and any other value selects the gradient.
    static const Image screenshot = screenshotLike(3840, 2160);
    static const Image gradient = grainyGradient(7200, 5300);
    return which == 0 ? screenshot : gradient;
}

void writeToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Output goes to a vector, so a flush has nothing to do.
void flushNothing(png_structp) {}

// libpng at its defaults (zlib level 6, adaptive filtering), given the RGB rows ready.
std::vector<std::uint8_t> encodeWithLibpng(const Image& image, const std::vector<std::uint8_t>& rgb) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, writeToVector, flushNothing);
    // Written as 8-bit RGB without alpha. Both test images set alpha to 255 everywhere, so
    // dropping it loses nothing.
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, rgb.data() + std::size_t(y) * 3 * std::size_t(image.width()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Drops the fourth byte of each pixel. Callers run it outside the timed loop, so the libpng timing
// excludes this conversion, while `ImageIO::encodePNG` takes the image as it is.
std::vector<std::uint8_t> rgbOf(const Image& image) {
    std::vector<std::uint8_t> rgb(std::size_t(image.width()) * std::size_t(image.height()) * 3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            std::memcpy(&rgb[(std::size_t(y) * std::size_t(image.width()) + std::size_t(x)) * 3], image.row(y) + 4 * x, 3);
    return rgb;
}

void setPixelRate(benchmark::State& state, const Image& image) {
    // The counter holds the megapixels processed over all iterations. Marked as a rate, it is
    // reported per second of measured time.
    state.counters["MP/s"] = benchmark::Counter(double(image.width()) * image.height() / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_PNGEncode_ImageIO(benchmark::State& state) {
    const Image& image = testImage(int(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) size = ImageIO::encodePNG(image).size();
    // Only the last iteration's output size is kept; every iteration encodes the same image.
    state.counters["bytes"] = double(size);
    setPixelRate(state, image);
}

void BM_PNGEncode_libpng(benchmark::State& state) {
    const Image& image = testImage(int(state.range(0)));
    const auto rgb = rgbOf(image);
    std::size_t size = 0;
    for (auto _ : state) size = encodeWithLibpng(image, rgb).size();
    state.counters["bytes"] = double(size);
    setPixelRate(state, image);
}

void BM_JPEGEncode_092(benchmark::State& state) {
    const Image& image = testImage(int(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) size = ImageIO::encodeJPEG(image, ImageIO::outputJPEGQuality).size();
    state.counters["bytes"] = double(size);
    setPixelRate(state, image);
}

// The decoders read the same file: the screenshot as ImageIO writes it (arg 0) or as
// libpng writes it (arg 1).
const std::vector<std::uint8_t>& pngFile(int which) {
    static const auto ours = ImageIO::encodePNG(testImage(0));
    // Both files hold the screenshot. The decode benchmarks' argument therefore selects the
    // encoder that wrote the file, not the test image, which is why their pixel rate always uses
    // `testImage(0)`.
    static const auto theirs = encodeWithLibpng(testImage(0), rgbOf(testImage(0)));
    return which == 0 ? ours : theirs;
}

void BM_PNGDecode_ImageIO(benchmark::State& state) {
    const auto& file = pngFile(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ImageIO::decode(std::span<const std::uint8_t>(file)));
    setPixelRate(state, testImage(0));
}

struct Reader {
    // `at` is the read position inside `data`. Each libpng read request advances it by the length
    // requested.
    const std::vector<std::uint8_t>* data;
    std::size_t at = 0;
};
void readFromVector(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    std::memcpy(out, r->data->data() + r->at, length);
    r->at += length;
}

// libpng reading the rows as stored, into one bitmap: its fastest use.
void BM_PNGDecode_libpng(benchmark::State& state) {
    const auto& file = pngFile(int(state.range(0)));
    for (auto _ : state) {
        // A new reader each iteration starts again at byte 0.
        Reader reader{&file};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_read_fn(png, &reader, readFromVector);
        png_read_info(png, info);
        const auto height = png_get_image_height(png, info);
        const auto rowBytes = png_get_rowbytes(png, info);
        // No transforms are set, so rows arrive as the file stores them and `png_get_rowbytes`
        // gives their exact size.
        std::vector<std::uint8_t> pixels(rowBytes * height);
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels.data() + y * rowBytes, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    setPixelRate(state, testImage(0));
}

}  // namespace

// Process CPU time adds up the time of every thread, while the reported time is wall time;
// comparing the two shows how much an encoder spreads across threads.
BENCHMARK(BM_PNGEncode_ImageIO)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PNGEncode_libpng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_JPEGEncode_092)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PNGDecode_ImageIO)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PNGDecode_libpng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
