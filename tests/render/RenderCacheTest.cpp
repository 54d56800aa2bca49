/*
 * Checks the generic least-recently-used shelf and the RenderCache built from several of them.
 * CacheShelf keeps its entries most recent first and drops from the back once past its capacity. A
 * hit from value moves that entry to the front, and insert takes the value before the key. The key
 * tests show that images in keys match by object identity, that layer keys compare every field
 * exactly and that shadow keys compare paths bit for bit. The RenderCache tests cover the shelf
 * capacities, the separate shelves for layers and surfaces, purge, the wholesale emptying of grain
 * tiles and use from several threads.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "render/CacheShelf.h"
#include "render/RenderCache.h"
#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using platform::Image;
using platform::Path;
using platform::Pixel8;

// Lists the shelf's keys in stored order, front first, so one comparison checks both which keys
// are present and how recently each was used.
std::vector<std::string> keys(const CacheShelf<std::string, int>& shelf) {
    std::vector<std::string> out;
    for (const auto& e : shelf.entries()) out.push_back(e.key);
    return out;
}

TEST(CacheShelfTest, KeepsTheMostRecentlyUsedFirstWithinItsCapacity) {
    CacheShelf<std::string, int> shelf(2);
    shelf.insert(1, "A");
    shelf.insert(2, "B");
    // With capacity 2, inserting C pushes out A, the least recently used, which leaves C then B.
    shelf.insert(3, "C");
    EXPECT_EQ(keys(shelf), (std::vector<std::string>{"C", "B"}));
    EXPECT_FALSE(shelf.value("A"));

    // A hit returns the value and moves B to the front, so the next insert evicts C rather than B.
    EXPECT_EQ(shelf.value("B"), 2);
    EXPECT_EQ(keys(shelf), (std::vector<std::string>{"B", "C"}));

    shelf.insert(4, "D");
    EXPECT_EQ(keys(shelf), (std::vector<std::string>{"D", "B"}));

    // A miss leaves the order exactly as it was.
    EXPECT_FALSE(shelf.value("Z"));
    EXPECT_EQ(keys(shelf), (std::vector<std::string>{"D", "B"}));
}

TEST(CacheShelfTest, InsertingUnderAPresentKeyReplacesItAndMovesItToTheFront) {
    CacheShelf<std::string, int> shelf(3);
    shelf.insert(1, "A");
    shelf.insert(2, "B");
    // Inserting A again with 10 replaces the old value 1 rather than adding a second A, so the
    // shelf holds two entries, not three.
    shelf.insert(10, "A");
    EXPECT_EQ(keys(shelf), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(shelf.value("A"), 10);
}

// A square image filled with one opaque grey; two calls give equal pixels but separate image
// identities.
Image grey(int side) { return testing::solidImage(side, side, Pixel8{90, 90, 90, 255}); }

// Layer key with the standard settings, scale 1, detail 1 and no aspect; the tests change single
// fields from here.
RenderCache::LayerKey layerKey(const Image& source) {
    return {source, BeautifySettings::standard(), 1, 1, std::nullopt};
}

TEST(RenderCacheKeyTest, ImagesMatchByIdentityNotByPixels) {
    const Image shot = grey(8);
    const Image copy = shot;  // the same object under another handle
    // Same pixels in a new object, so every lookup through it must miss.
    const Image lookalike = grey(8);
    CacheShelf<RenderCache::LayerKey, int> layers(2);
    layers.insert(1, layerKey(shot));
    EXPECT_EQ(layers.value(layerKey(copy)), 1);
    EXPECT_FALSE(layers.value(layerKey(lookalike)));

    CacheShelf<RenderCache::ShotKey, int> shots(3);
    shots.insert(7, {shot, FrameStyle::window, {8, 8}, 2, 1});
    EXPECT_EQ(shots.value({copy, FrameStyle::window, {8, 8}, 2, 1}), 7);
    EXPECT_FALSE(shots.value({lookalike, FrameStyle::window, {8, 8}, 2, 1}));
    // The frame style is part of the shot key, so the same image looked up under browser misses.
    EXPECT_FALSE(shots.value({copy, FrameStyle::browser, {8, 8}, 2, 1}));
}

TEST(RenderCacheKeyTest, AKeyKeepsItsImageSoALaterScreenshotCannotTakeItsPlace) {
    CacheShelf<RenderCache::LayerKey, int> layers(2);
    const void* firstIdentity = nullptr;
    {
        const Image first = grey(16);
        firstIdentity = first.identity();
        layers.insert(1, layerKey(first));
    }
    // The caller's handle is gone; the entry still holds the pixels, so no new image can be
    // given their address, and a new screenshot of the same look misses.
    EXPECT_EQ(layers.entries().front().key.source.identity(), firstIdentity);
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(layers.value(layerKey(grey(16))));
}

TEST(RenderCacheKeyTest, LayerKeysCompareEveryField) {
    const Image shot = grey(4);
    const RenderCache::LayerKey base = layerKey(shot);
    struct Case {
        const char* name;
        RenderCache::LayerKey key;
        bool equal;
    };
    // Copies the base key and applies one edit, so each case differs from base in exactly one
    // field.
    auto with = [&](auto change) {
        RenderCache::LayerKey k = base;
        change(k);
        return k;
    };
    const Case cases[] = {
        {"same", base, true},
        {"aspect present", with([](auto& k) { k.aspect = 1.5; }), false},
        {"scale", with([](auto& k) { k.scale = 2; }), false},
        {"detail", with([](auto& k) { k.detail = 2; }), false},
        {"settings", with([](auto& k) { k.settings.light.strength = 0.5; }), false},
        {"scale not a number", with([](auto& k) { k.scale = std::nan(""); }), false},
    };
    // Each changed field must break equality; the NaN scale fails because NaN compares unequal to
    // everything, itself included.
    for (const Case& c : cases) EXPECT_EQ(c.key == base, c.equal) << c.name;

    // A key with a field that is not a number is not found even under itself.
    const RenderCache::LayerKey nanKey = with([](auto& k) { k.scale = std::nan(""); });
    CacheShelf<RenderCache::LayerKey, int> layers(2);
    layers.insert(1, nanKey);
    EXPECT_FALSE(layers.value(nanKey));
    // The lookup misses, but the insert still stored the entry, so it takes one of the two slots.
    EXPECT_EQ(layers.entries().size(), 1u);

    // Absent never equals present, whatever the value.
    RenderCache::LayerKey a = with([](auto& k) { k.aspect = 0.0; });
    EXPECT_FALSE(a == base);
}

TEST(RenderCacheKeyTest, ShadowKeysComparePathsExactly) {
    const Path outline = Path::roundedRect({0, 0, 100, 60}, 8, 8);
    const ShadowCast cast{{0, -8}, 10, {0, 0, 0, 0.5}};
    const RenderCache::ShadowKey key{outline, {cast}};

    // Off by far less than Qt's fuzzy comparison would notice.
    const Path nudged = Path::roundedRect({0, 0, 100 + 1e-13, 60}, 8, 8);
    // The two paths are equal by QPainterPath's comparison, yet the cache key tells them apart, so
    // a tiny change in geometry does not reuse a stored shadow.
    EXPECT_TRUE(nudged.toQPainterPath() == outline.toQPainterPath());
    EXPECT_FALSE((RenderCache::ShadowKey{nudged, {cast}} == key));

    ShadowCast fainter = cast;
    fainter.color.alpha = 0.4;
    EXPECT_FALSE((RenderCache::ShadowKey{outline, {fainter}} == key));
    // Casts compare as a whole list, so a changed colour or an extra copy of the same cast is a
    // different key.
    EXPECT_FALSE((RenderCache::ShadowKey{outline, {cast, cast}} == key));
    // A path built again from the same numbers is equal, so paths in keys match by value, unlike
    // images.
    EXPECT_TRUE((RenderCache::ShadowKey{Path::roundedRect({0, 0, 100, 60}, 8, 8), {cast}} == key));
}

TEST(RenderCacheTest, EachShelfKeepsAtMostItsCapacity) {
    RenderCache cache;
    const Image shot = grey(4);
    const Path square = Path::rect({0, 0, 4, 4});
    for (int i = 0; i < 8; ++i) {
        const double side = 4 + i;
        RenderCache::LayerKey key = layerKey(shot);
        key.scale = side;
        // Each pass uses a new size or scale, so all eight keys differ and every shelf overflows.
        cache.storeShot({shot, FrameStyle::none, {side, 4}, 0, 1}, shot);
        cache.storeLayer(key, {shot, square});
        cache.storeSurface(key, shot);
        cache.storeShadow({Path::rect({0, 0, side, 4}), {}}, {shot, {0, 0, 4, 4}, 1});
    }
    // Eight distinct keys per shelf leave 3, 2, 2 and 6 entries, and the last count is 0 because
    // no grain tile was stored; shared() hands back the same instance on each call.
    EXPECT_EQ(cache.counts(), (RenderCache::Counts{3, 2, 2, 6, 0}));
    EXPECT_EQ(&RenderCache::shared(), &RenderCache::shared());
}

TEST(RenderCacheTest, StoredValuesAreFoundUnderTheirKeyOnTheirOwnShelf) {
    RenderCache cache;
    const Image shot = grey(4), surface = grey(4);
    const Path square = Path::rect({0, 0, 4, 4});
    const RenderCache::ShotKey shotKey{shot, FrameStyle::none, {4, 4}, 0, 1};
    const RenderCache::ShadowKey shadowKey{square, {}};
    cache.storeShot(shotKey, shot);
    cache.storeLayer(layerKey(shot), {shot, square});
    cache.storeSurface(layerKey(shot), surface);
    cache.storeShadow(shadowKey, {shot, {0, 0, 4, 4}, 2});

    EXPECT_TRUE(cache.shot(shotKey)->isSameObject(shot));
    EXPECT_TRUE(cache.layer(layerKey(shot))->image.isSameObject(shot));
    EXPECT_EQ(cache.layer(layerKey(shot))->outline, square);
    // Layers and surfaces share a key type but not a shelf.
    EXPECT_TRUE(cache.surface(layerKey(shot))->isSameObject(surface));
    EXPECT_EQ(cache.shadow(shadowKey)->reduction, 2);
    // A new image of the same look misses, since only the stored image's identity matches.
    EXPECT_FALSE(cache.layer(layerKey(grey(4))));
    EXPECT_FALSE(cache.shot({shot, FrameStyle::window, {4, 4}, 0, 1}));
}

TEST(RenderCacheTest, PurgeEmptiesEveryShelfAndTheGrainTiles) {
    RenderCache cache;
    const Image shot = grey(4);
    cache.storeShot({shot, FrameStyle::none, {4, 4}, 0, 1}, shot);
    cache.storeLayer(layerKey(shot), {shot, Path::rect({0, 0, 4, 4})});
    cache.storeSurface(layerKey(shot), shot);
    cache.storeShadow({Path::rect({0, 0, 4, 4}), {}}, {shot, {0, 0, 4, 4}, 1});
    cache.storeGrainTile(0.01, shot);
    EXPECT_EQ(cache.counts(), (RenderCache::Counts{1, 1, 1, 1, 1}));

    cache.purge();
    // Every count returns to zero, grain tiles included.
    EXPECT_EQ(cache.counts(), RenderCache::Counts{});
    EXPECT_FALSE(cache.layer(layerKey(shot)));

    // Filled again from empty with the same capacities.
    for (int i = 0; i < 4; ++i) cache.storeShot({shot, FrameStyle::none, {double(i), 4}, 0, 1}, shot);
    // Four new shot keys after the purge still leave three, the same cap as before.
    EXPECT_EQ(cache.counts().shots, 3u);
}

TEST(RenderCacheTest, GrainTilesEmptyWholesaleWhenATenthIsStored) {
    RenderCache cache;
    const Image tile = grey(2);
    // Nine distinct strengths all stay.
    for (int i = 1; i <= 9; ++i) cache.storeGrainTile(0.001 * i, tile);
    EXPECT_EQ(cache.counts().grainTiles, 9u);
    EXPECT_TRUE(cache.grainTile(0.005));

    // A tenth distinct strength clears every stored tile and keeps only itself, so 0.005 is gone.
    cache.storeGrainTile(0.02, tile);
    ASSERT_EQ(cache.counts().grainTiles, 1u);
    EXPECT_TRUE(cache.grainTile(0.02));
    EXPECT_FALSE(cache.grainTile(0.005));

    // Storing a strength again replaces its tile rather than adding one.
    const Image other = grey(2);
    cache.storeGrainTile(0.02, other);
    ASSERT_EQ(cache.counts().grainTiles, 1u);
    EXPECT_TRUE(cache.grainTile(0.02)->isSameObject(other));
}

TEST(RenderCacheTest, RendersOnManyThreadsShareOneCacheSafely) {
    RenderCache cache;
    const Image shot = grey(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                RenderCache::LayerKey key = layerKey(shot);
                // Scales 1 to 5 give five keys against a two-entry surface shelf, and strengths 0
                // to 0.011 give twelve grain tiles, so evictions, wholesale grain emptying and
                // purges all run against each other.
                key.scale = 1 + (i + t) % 5;
                if (!cache.surface(key)) cache.storeSurface(key, shot);
                cache.storeGrainTile(0.001 * (i % 12), shot);
                if (i % 50 == 0) cache.purge();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Only the bounds are checked, because which entries survive depends on thread timing.
    EXPECT_LE(cache.counts().surfaces, RenderCache::surfaceCapacity);
    EXPECT_LE(cache.counts().grainTiles, RenderCache::grainTileLimit);
}

}  // namespace
}  // namespace pelmora
