#include "render/RenderCache.h"

namespace pelmora {

RenderCache& RenderCache::shared() {
    static RenderCache cache;
    return cache;
}

std::optional<platform::Image> RenderCache::grainTile(double strength) const {
    for (const auto& [key, tile] : grainTiles) {
        if (key == strength) return tile;
    }
    return std::nullopt;
}

void RenderCache::storeGrainTile(double strength, platform::Image tile) {
    if (grainTiles.size() >= grainTileLimit) grainTiles.clear();
    for (auto& [key, stored] : grainTiles) {
        if (key == strength) {
            stored = std::move(tile);
            return;
        }
    }
    grainTiles.emplace_back(strength, std::move(tile));
}

void RenderCache::purge() {
    shots.removeAll();
    layers.removeAll();
    shadows.removeAll();
    surfaces.removeAll();
    grainTiles.clear();
}

}  // namespace pelmora
