#pragma once

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "look/BeautifySettings.h"
#include "look/FrameStyle.h"
#include "look/ShadowCast.h"
#include "platform/image/Image.h"
#include "platform/graphics/Path.h"
#include "platform/geometry/Rect.h"
#include "platform/geometry/Size.h"
#include "render/CacheShelf.h"

namespace pelmora {

// The most recent intermediate results of renders, kept so that a preview redrawn after a
// small change repeats only the work that change needs. One instance per process; every
// operation is safe on any thread. Its own lock is held only inside a single lookup, store
// or purge, never while anything is made, so two renders that miss together both make the
// value and the later store wins. A lookup makes the entry it finds the most recent of its
// shelf; a store replaces any entry under an equal key and, on a full shelf, drops the least
// recently used one. Keys hold the images they name, so an image's identity cannot be taken
// over by a different screenshot while its entry lives.
class RenderCache {
public:
    // A framed shot: the screenshot object, the frame and the pixel size it was framed at.
    struct ShotKey {
        platform::Image source;
        FrameStyle frame = FrameStyle::none;
        platform::Size size;
        double radius = 0;
        double hairline = 0;

        friend bool operator==(const ShotKey& a, const ShotKey& b) {
            return a.source.isSameObject(b.source) && a.frame == b.frame && a.size == b.size &&
                   a.radius == b.radius && a.hairline == b.hairline;
        }
    };

    // A shot layer or a shot surface: the screenshot object and the settings reduced to
    // those that change the cached image.
    struct LayerKey {
        platform::Image source;
        BeautifySettings settings;
        double scale = 1;
        double detail = 1;
        std::optional<double> aspect;

        friend bool operator==(const LayerKey& a, const LayerKey& b) {
            return a.source.isSameObject(b.source) && a.settings == b.settings && a.scale == b.scale &&
                   a.detail == b.detail && a.aspect == b.aspect;
        }
    };

    // Shadows of one outline: paths compare exactly, element by element.
    struct ShadowKey {
        platform::Path outline;
        std::vector<ShadowCast> casts;

        bool operator==(const ShadowKey&) const = default;
    };

    // A finished shot layer and the outline of the shot in its own pixel space.
    struct ShotLayer {
        platform::Image image;
        platform::Path outline;
    };

    // A rasterised shadow: the image covers `frame` (outline units) at `reduction` units per
    // pixel.
    struct ShadowLayer {
        platform::Image image;
        platform::Rect frame;
        double reduction = 1;
    };

    static constexpr std::size_t shotCapacity = 3;
    static constexpr std::size_t layerCapacity = 2;
    static constexpr std::size_t surfaceCapacity = 2;
    static constexpr std::size_t shadowCapacity = 6;
    // Grain tiles by exact strength; emptied wholesale when a tile more would be stored.
    static constexpr std::size_t grainTileLimit = 9;

    // How many entries each shelf holds.
    struct Counts {
        std::size_t shots = 0;
        std::size_t layers = 0;
        std::size_t surfaces = 0;
        std::size_t shadows = 0;
        std::size_t grainTiles = 0;

        bool operator==(const Counts&) const = default;
    };

    RenderCache() = default;
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;

    static RenderCache& shared();

    // The parts of a render kept under settings: the shot layer and its surface.
    enum class Part { shotLayer, surface };

    // The settings with everything `part` does not depend on set to a fixed neutral value,
    // so that changing any of that finds the same entry. The shot layer ignores the canvas
    // around the shot (padding, shadow, backdrop, grain, glow); the surface also ignores what
    // lies over it or turns it (tilt, focus, light, sheen).
    static BeautifySettings neutralised(const BeautifySettings& settings, Part part);

    // Framed shots.
    std::optional<platform::Image> shot(const ShotKey& key);
    void storeShot(ShotKey key, platform::Image shot);

    // Finished shot layers.
    std::optional<ShotLayer> layer(const LayerKey& key);
    void storeLayer(LayerKey key, ShotLayer layer);

    // Shot surfaces.
    std::optional<platform::Image> surface(const LayerKey& key);
    void storeSurface(LayerKey key, platform::Image surface);

    // Rasterised shadows.
    std::optional<ShadowLayer> shadow(const ShadowKey& key);
    void storeShadow(ShadowKey key, ShadowLayer shadow);

    // The grain tile stored for this strength, if any.
    std::optional<platform::Image> grainTile(double strength) const;
    // Stores a tile, emptying the tiles first when the limit is reached.
    void storeGrainTile(double strength, platform::Image tile);

    // Empties every shelf and the grain tiles; capacities stay.
    void purge();

    Counts counts() const;

private:
    template <typename Key, typename Value>
    std::optional<Value> lookUp(CacheShelf<Key, Value>& shelf, const Key& key);
    template <typename Key, typename Value>
    void store(CacheShelf<Key, Value>& shelf, Key key, Value value);

    mutable std::mutex mutex_;
    CacheShelf<ShotKey, platform::Image> shots_{shotCapacity};
    CacheShelf<LayerKey, ShotLayer> layers_{layerCapacity};
    CacheShelf<LayerKey, platform::Image> surfaces_{surfaceCapacity};
    CacheShelf<ShadowKey, ShadowLayer> shadows_{shadowCapacity};
    std::vector<std::pair<double, platform::Image>> grainTiles_;
};

}  // namespace pelmora
