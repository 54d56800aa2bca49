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
// small change repeats only the work that change needs. One instance per process, guarded
// by one lock held only around a single lookup, insert or purge: nothing is made while it
// is held. Keys hold the images they name, so an image's identity cannot be taken over by a
// different screenshot while its entry lives.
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

    static constexpr std::size_t grainTileLimit = 9;

    RenderCache() = default;
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;

    static RenderCache& shared();

    // Guards every field below; take it around each shelf call and each grain-tile access.
    std::mutex lock;

    CacheShelf<ShotKey, platform::Image> shots{3};
    CacheShelf<LayerKey, ShotLayer> layers{2};
    CacheShelf<LayerKey, platform::Image> surfaces{2};
    CacheShelf<ShadowKey, ShadowLayer> shadows{6};
    // Grain tiles by exact strength; emptied wholesale when full (see drawGrain).
    std::vector<std::pair<double, platform::Image>> grainTiles;

    // The tile stored for this strength, if any.
    std::optional<platform::Image> grainTile(double strength) const;
    // Stores a tile, emptying the tiles first when the limit is reached.
    void storeGrainTile(double strength, platform::Image tile);

    // Empties every shelf and the grain tiles; capacities stay. Call with `lock` held.
    void purge();
};

}  // namespace pelmora
