#include "render/RenderCache.h"

namespace pelmora {

RenderCache& RenderCache::shared() {
    static RenderCache cache;
    return cache;
}

BeautifySettings RenderCache::neutralised(const BeautifySettings& settings, Part part) {
    BeautifySettings neutral = settings;
    neutral.padding = 0;
    neutral.shadow = ShadowSettings{};
    neutral.background = Background::transparent();
    neutral.grain = GrainSettings{};
    neutral.glow = GlowSettings{};
    if (part == Part::surface) {
        neutral.tilt = TiltSettings::flat();
        neutral.focus = FocusSettings::off();
        neutral.light = LightSettings{};
        neutral.sheen = SheenSettings{};
    }
    return neutral;
}

std::optional<platform::Image> RenderCache::shot(const ShotKey& key) {
    std::lock_guard lock(mutex_);
    return shots_.value(key);
}

void RenderCache::storeShot(ShotKey key, platform::Image shot) {
    std::lock_guard lock(mutex_);
    shots_.insert(std::move(shot), std::move(key));
}

std::optional<RenderCache::ShotLayer> RenderCache::layer(const LayerKey& key) {
    std::lock_guard lock(mutex_);
    return layers_.value(key);
}

void RenderCache::storeLayer(LayerKey key, ShotLayer layer) {
    std::lock_guard lock(mutex_);
    layers_.insert(std::move(layer), std::move(key));
}

std::optional<platform::Image> RenderCache::surface(const LayerKey& key) {
    std::lock_guard lock(mutex_);
    return surfaces_.value(key);
}

void RenderCache::storeSurface(LayerKey key, platform::Image surface) {
    std::lock_guard lock(mutex_);
    surfaces_.insert(std::move(surface), std::move(key));
}

std::optional<RenderCache::ShadowLayer> RenderCache::shadow(const ShadowKey& key) {
    std::lock_guard lock(mutex_);
    return shadows_.value(key);
}

void RenderCache::storeShadow(ShadowKey key, ShadowLayer shadow) {
    std::lock_guard lock(mutex_);
    shadows_.insert(std::move(shadow), std::move(key));
}

std::optional<platform::Image> RenderCache::grainTile(double strength) const {
    std::lock_guard lock(mutex_);
    for (const auto& [key, tile] : grainTiles_) {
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
