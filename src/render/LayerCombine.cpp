#include "render/LayerCombine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/tasks/RenderPool.h"
#include "platform/geometry/Rounding.h"

namespace pelmora {

using platform::Image;

namespace {

// Where one output column (or row) samples a layer: the two source pixels either side of
// its centre and the weight of the second. Indices count from 1 in a row padded with one
// transparent pixel at each end, so a tap beyond the image reads a transparent pixel and
// the inner loop needs no tests.
struct Tap {
    int first = 0;
    int second = 0;
    float weight = 0;
    bool any = false;
};

// Output pixel i has its centre at i + 0.5 outline units from the union's edge; in the
// layer's image that is (i + 0.5 - offset) / reduction, and its pixels have centres at
// k + 0.5.
Tap tapAt(int i, double offset, double reduction, int size) {
    const double s = (i + 0.5 - offset) / reduction - 0.5;
    const double k = std::floor(s);
    if (!(k >= -1) || !(k < size)) return {};
    const int k0 = int(k);
    return {k0 + 1, k0 + 2, float(s - k), true};
}

std::vector<Tap> taps(int count, double offset, double reduction, int size) {
    std::vector<Tap> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out[std::size_t(i)] = tapAt(i, offset, reduction, size);
    return out;
}

struct Placed {
    const Image* image;
    float opacity;
    std::vector<Tap> columns;
    std::vector<Tap> rows;  // by output row counted from the bottom; source rows from the bottom
    int firstColumn = 0, endColumn = 0;  // the output columns the layer reaches
};

// One layer's row: its two source rows mixed once, then each output pixel mixed from two
// neighbours of that, faded and laid over the accumulated row. `mixed` holds the source
// width plus two transparent ends.
void composite(const Placed& layer, const Tap& row, float* line, std::vector<float>& mixed) {
    const Image& image = *layer.image;
    const int h = image.height(), w = image.width();
    // Taps count from 1 and source rows are stored top first.
    const std::uint8_t* r0 = row.first >= 1 ? image.row(h - row.first) : nullptr;
    const std::uint8_t* r1 = row.second <= h ? image.row(h - row.second) : nullptr;
    const float w1 = row.weight * layer.opacity, w0 = (1 - row.weight) * layer.opacity;
    float* m = mixed.data() + 4;
    // One loop for each pair of rows present, so each runs without tests, several values at
    // a time. A missing row adds 0, which changes no sum of such non-negative products.
    if (r0 && r1) {
        for (int i = 0; i < 4 * w; ++i) m[i] = r0[i] * w0 + r1[i] * w1;
    } else if (r0) {
        for (int i = 0; i < 4 * w; ++i) m[i] = r0[i] * w0;
    } else if (r1) {
        for (int i = 0; i < 4 * w; ++i) m[i] = r1[i] * w1;
    } else {
        std::fill_n(m, 4 * w, 0.0f);
    }
    for (int x = layer.firstColumn; x < layer.endColumn; ++x) {
        const Tap& col = layer.columns[std::size_t(x)];
        const float* a = mixed.data() + 4 * col.first;
        const float* b = mixed.data() + 4 * col.second;
        const float c1 = col.weight, c0 = 1 - c1;
        float* acc = line + 4 * x;
#if defined(__SSE2__)
        // The four channels of a pixel side by side, each with the very operations below.
        const __m128 s = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(a), _mm_set1_ps(c0)),
                                    _mm_mul_ps(_mm_loadu_ps(b), _mm_set1_ps(c1)));
        const __m128 alpha = _mm_shuffle_ps(s, s, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128 keep = _mm_sub_ps(_mm_set1_ps(1), _mm_div_ps(alpha, _mm_set1_ps(255)));
        _mm_storeu_ps(acc, _mm_add_ps(s, _mm_mul_ps(_mm_loadu_ps(acc), keep)));
#else
        float s[4];
        for (int c = 0; c < 4; ++c) s[c] = a[c] * c0 + b[c] * c1;
        const float keep = 1 - s[3] / 255;
        for (int c = 0; c < 4; ++c) acc[c] = s[c] + acc[c] * keep;
#endif
    }
}

// A row of accumulated values to bytes: held to 0 ... 255 and rounded half up.
void toBytes(const float* line, std::uint8_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = std::uint8_t(int(std::min(std::max(line[i], 0.0f), 255.0f) + 0.5f));
}

}  // namespace

std::optional<Image> combineLayers(const std::vector<FadedLayer>& layers, const platform::Rect& target) {
    const auto width = platform::truncatedInt(target.width()), height = platform::truncatedInt(target.height());
    if (!width || !height || *width < 1 || *height < 1 || *width > (1 << 20) || *height > (1 << 20)) return std::nullopt;
    const int w = int(*width), h = int(*height);
    auto buffer = platform::ImageBuffer::make(w, h, platform::PixelDepth::eight, platform::ImageBuffer::Initial::uninitialised);
    if (!buffer) return std::nullopt;

    std::vector<Placed> placed;
    for (const FadedLayer& layer : layers) {
        if (layer.image.isNull() || layer.image.depth() != platform::PixelDepth::eight) continue;
        const double r = layer.reduction;
        Placed p{&layer.image, float(platform::clampedFinite(layer.opacity, 0, 1)),
                 taps(w, layer.frame.minX() - target.minX(), r, layer.image.width()),
                 taps(h, layer.frame.minY() - target.minY(), r, layer.image.height())};
        while (p.firstColumn < w && !p.columns[std::size_t(p.firstColumn)].any) ++p.firstColumn;
        p.endColumn = w;
        while (p.endColumn > p.firstColumn && !p.columns[std::size_t(p.endColumn - 1)].any) --p.endColumn;
        placed.push_back(std::move(p));
    }
    int widest = 0;
    for (const Placed& p : placed) widest = std::max(widest, p.image->width());

    platform::RenderPool::shared().parallelFor(h, 16, [&](int begin, int end) {
        std::vector<float> line(std::size_t(4) * std::size_t(w));
        std::vector<float> mixed(std::size_t(4) * std::size_t(widest + 2), 0.0f);
        for (int y = begin; y < end; ++y) {
            std::fill(line.begin(), line.end(), 0.0f);
            for (const Placed& layer : placed) {
                const Tap& row = layer.rows[std::size_t(y)];
                if (!row.any) continue;
                // The transparent pixel past this layer's last one.
                std::fill_n(mixed.data() + 4 * (layer.image->width() + 1), 4, 0.0f);
                composite(layer, row, line.data(), mixed);
            }
            std::uint8_t* out = buffer->row(h - 1 - y);
            toBytes(line.data(), out, 4 * w);
        }
    });
    return std::move(*buffer).freeze();
}

}  // namespace pelmora
