/*
 * Implements the single process-wide render cache: four CacheShelf instances plus a plain list of
 * grain tiles. Every read or write of them happens while mutex_ is held, either through the lookUp
 * and store helpers or directly. Callers build layer keys from neutralised settings, so edits to
 * the parts a cached image ignores still find the same entry.
 */
#include "render/RenderCache.h"

namespace pelmora {

RenderCache& RenderCache::shared() {
    // A function-local static, so it is built once on first call, and C++ makes that first
    // construction safe against concurrent callers.
    static RenderCache cache;
    return cache;
}

// Only the surface also resets tilt, focus, light and sheen; for the shot layer those stay as
// given, so changing any of them yields a different layer key.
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

// A lookup and a store on one shelf, each under the cache's lock.
template <typename Key, typename Value>
std::optional<Value> RenderCache::lookUp(CacheShelf<Key, Value>& shelf, const Key& key) {
    std::lock_guard lock(mutex_);
    return shelf.value(key);
}

template <typename Key, typename Value>
void RenderCache::store(CacheShelf<Key, Value>& shelf, Key key, Value value) {
    std::lock_guard lock(mutex_);
    // CacheShelf::insert takes the value before the key, the reverse of this helper's parameters.
    shelf.insert(std::move(value), std::move(key));
}

std::optional<platform::Image> RenderCache::shot(const ShotKey& key) { return lookUp(shots_, key); }
void RenderCache::storeShot(ShotKey key, platform::Image shot) { store(shots_, std::move(key), std::move(shot)); }
std::optional<RenderCache::ShotLayer> RenderCache::layer(const LayerKey& key) { return lookUp(layers_, key); }
void RenderCache::storeLayer(LayerKey key, ShotLayer layer) { store(layers_, std::move(key), std::move(layer)); }
std::optional<platform::Image> RenderCache::surface(const LayerKey& key) { return lookUp(surfaces_, key); }
void RenderCache::storeSurface(LayerKey key, platform::Image surface) {
    store(surfaces_, std::move(key), std::move(surface));
}
std::optional<RenderCache::ShadowLayer> RenderCache::shadow(const ShadowKey& key) { return lookUp(shadows_, key); }
void RenderCache::storeShadow(ShadowKey key, ShadowLayer shadow) {
    store(shadows_, std::move(key), std::move(shadow));
}

// A linear scan with exact double equality, so two strengths that differ only in the last bit are
// different tiles.
std::optional<platform::Image> RenderCache::grainTile(double strength) const {
    std::lock_guard lock(mutex_);
    for (const auto& [key, tile] : grainTiles_) {
        if (key == strength) return tile;
    }
    return std::nullopt;
}

void RenderCache::storeGrainTile(double strength, platform::Image tile) {
    std::lock_guard lock(mutex_);
    // The clear runs before the search, so with nine tiles held even a tile that would replace an
    // existing strength empties the list first and is then appended as the only entry.
    if (grainTiles_.size() >= grainTileLimit) grainTiles_.clear();
    for (auto& [key, stored] : grainTiles_) {
        if (key == strength) {
            stored = std::move(tile);
            return;
        }
    }
    grainTiles_.emplace_back(strength, std::move(tile));
}

// Shelves keep the capacities they were built with; only their entries go.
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
    // Braces follow the field order of Counts, so surfaces come before shadows here even though
    // the shelves are declared in another order.
    return {shots_.entries().size(), layers_.entries().size(), surfaces_.entries().size(),
            shadows_.entries().size(), grainTiles_.size()};
}

}  // namespace pelmora
