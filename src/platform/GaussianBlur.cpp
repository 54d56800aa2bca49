#include "platform/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/RenderPool.h"

namespace pelmora::platform {

namespace {

std::vector<float> gaussianKernel(double sigma) {
    const int radius = std::max(1, int(std::ceil(3 * std::min(sigma, 4096.0))));
    std::vector<float> kernel(2 * radius + 1);
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-0.5 * (i * i) / (sigma * sigma));
        kernel[i + radius] = float(w);
        sum += w;
    }
    for (float& w : kernel) w = float(w / sum);
    return kernel;
}

// Convolves `count` pixels spaced `stride` bytes apart, reading from a copy of them.
void convolveLine(std::uint8_t* line, int count, std::ptrdiff_t stride, const std::vector<float>& kernel,
                  BlurEdges edges, std::vector<float>& scratch) {
    const int radius = int(kernel.size() / 2);
    scratch.resize(std::size_t(count) * 4);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c) scratch[std::size_t(i) * 4 + c] = line[i * stride + c];
    for (int i = 0; i < count; ++i) {
        float acc[4] = {0, 0, 0, 0};
        for (int k = -radius; k <= radius; ++k) {
            int j = i + k;
            if (j < 0 || j >= count) {
                if (edges == BlurEdges::transparent) continue;
                j = std::clamp(j, 0, count - 1);
            }
            const float w = kernel[k + radius];
            for (int c = 0; c < 4; ++c) acc[c] += w * scratch[std::size_t(j) * 4 + c];
        }
        for (int c = 0; c < 4; ++c)
            line[i * stride + c] = std::uint8_t(std::clamp(acc[c] + 0.5f, 0.0f, 255.0f));
    }
}

}  // namespace

void gaussianBlur(ImageBuffer& buffer, double sigma, BlurEdges edges) {
    if (!(sigma > 0) || !std::isfinite(sigma)) return;
    const auto kernel = gaussianKernel(sigma);
    const int width = buffer.width(), height = buffer.height();
    const std::ptrdiff_t stride = buffer.bytesPerLine();
    std::uint8_t* base = buffer.row(0);
    RenderPool::shared().parallelFor(height, 8, [&](int begin, int end) {
        std::vector<float> scratch;
        for (int y = begin; y < end; ++y) convolveLine(base + y * stride, width, 4, kernel, edges, scratch);
    });
    RenderPool::shared().parallelFor(width, 8, [&](int begin, int end) {
        std::vector<float> scratch;
        for (int x = begin; x < end; ++x) convolveLine(base + 4 * x, height, stride, kernel, edges, scratch);
    });
}

}  // namespace pelmora::platform
