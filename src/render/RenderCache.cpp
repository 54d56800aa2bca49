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
    std::lock_guard lock(mutex_);
    if (grainTiles_.size() >= grainTileLimit) grainTiles_.clear();
    for (auto& [key, stored] : grainTiles_) {
        if (key == strength) {
            stored = std::move(tile);
            return;
        }
    }
    grainTiles_.emplace_back(strength, std::move(tile));
}

void RenderCache::purge() {
    std::lock_guard lock(mutex_);
    shots_.removeAll();
    layers_.removeAll();
    shadows_.removeAll();
    surfaces_.removeAll();
    grainTiles_.clear();
}

RenderCache::Counts RenderCache::counts() const {
    std::lock_guard lock(mutex_);
    return {shots_.entries().size(), layers_.entries().size(), surfaces_.entries().size(),
            shadows_.entries().size(), grainTiles_.size()};
}

}  // namespace pelmora
