#include "render/Grain.h"

#include <cmath>

#include "platform/geometry/Rounding.h"
#include "render/RenderCache.h"

namespace pelmora {

using platform::Image;

double GrainNoise::nextSigned() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t n = (state_ * 0x2545F4914F6CDD1Dull) >> 11;
    const double u = double(n) * 0x1p-53;
    return 2 * u - 1;
}

std::optional<Image> grainTile(double strength) {
    auto buffer = platform::ImageBuffer::make(grainTileSide, grainTileSide);
    if (!buffer) return std::nullopt;
    GrainNoise noise;
    // Written straight into the bitmap: each speck is what a 1 x 1 fill of white or black
    // at that alpha gives on a clear bitmap, premultiplied.
    for (int y = 0; y < grainTileSide; ++y) {
        std::uint8_t* px = buffer->row(grainTileSide - 1 - y);  // rows are stored top first
        for (int x = 0; x < grainTileSide; ++x, px += 4) {
            const double v = noise.nextSigned();
            const double alpha = platform::clampedFinite(std::abs(v) * strength, 0, 1);
            const auto level = std::uint8_t(platform::roundHalfAway(alpha * 255));
            const std::uint8_t colour = v >= 0 ? level : 0;
            px[0] = px[1] = px[2] = colour;
            px[3] = level;
        }
    }
    return std::move(*buffer).freeze();
}

namespace {

std::optional<Image> cachedGrainTile(double strength) {
    RenderCache& cache = RenderCache::shared();
    if (auto tile = cache.grainTile(strength)) return tile;
    // Two renders that miss together make the same tile.
    auto tile = grainTile(strength);
    if (!tile) return std::nullopt;
    cache.storeGrainTile(strength, *tile);
    return tile;
}

}  // namespace

void drawGrain(platform::GraphicsContext& context, const RenderLayout& layout) {
    const double strength = layout.grainStrength;
    if (!(strength > 0)) return;
    const auto tile = cachedGrainTile(strength);
    if (!tile) return;
    const double cell = grainTileSide * layout.grainScale;
    if (!(cell > 0) || !std::isfinite(cell)) return;
    const platform::GraphicsStateGuard saved(context);
    context.setBlendMode(platform::BlendMode::sourceAtop);
    context.drawTiledImage(*tile, platform::Rect(0, 0, cell, cell));
}

}  // namespace pelmora
