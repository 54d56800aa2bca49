#pragma once

#include <cstdint>
#include <optional>

#include "platform/graphics/GraphicsContext.h"
#include "platform/image/Image.h"
#include "render/RenderLayout.h"

namespace pelmora {

// The fixed-seed xorshift64* generator behind the grain: the same sequence on every run.
class GrainNoise {
public:
    static constexpr std::uint64_t seed = 0x5EED5C4EE4A11000ull;

    // The next value in [-1, 1): the state is stepped first, so the seed is never output.
    double nextSigned();

private:
    std::uint64_t state_ = seed;
};

// The side of the grain tile in pixels.
inline constexpr int grainTileSide = 128;

// The 128 x 128 grain tile for a strength: white and black specks whose alpha is the
// generator's magnitude times the strength, row after row from the bottom-left. Nothing
// when the bitmap cannot be made.
std::optional<platform::Image> grainTile(double strength);

// Tiles the grain over the whole canvas from its lower-left corner, 128 x grainScale pixels
// a tile, source-atop so that it shows only where the canvas has content and never changes
// its transparency. Tiles are kept in the shared render cache by strength. Never fails.
void drawGrain(platform::GraphicsContext& context, const RenderLayout& layout);

}  // namespace pelmora
