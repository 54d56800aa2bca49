/*
 * Checks Look, the named presets that become BeautifySettings. The tests cover the fourteen
 * built-in rows and their shared fields, the mesh backdrop helper, listing and finding looks
 * together with looks saved in a MyLooks store, and choosing the opening look from a default id, a
 * habit id or screenshot colours. They also check how settings() resolves tilt, frame and
 * backdrop, and how a SavedLook converts into a Look, including following a built-in base. The
 * fixture gives each test its own in-memory Defaults, so saved looks do not carry over between
 * tests.
 */
#include "look/Look.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "look/ScreenshotColorsTestSupport.h"
#include "platform/store/Defaults.h"

namespace pelmora {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A linear search; on a missing id it records a failure but returns the first look, so the caller
// still gets a valid reference and the test goes on.
const Look& builtIn(std::string_view id) {
    for (const Look& look : Look::builtIn()) {
        if (look.id == id) return look;
    }
    ADD_FAILURE() << "no built-in look " << id;
    return Look::builtIn().front();
}

// Splits 0xRRGGBB into fractions with opaque alpha; for example 0x8b5cf6 gives a red of 139 / 255.
RGBAColor hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1};
}

std::vector<std::string> idsOf(const std::vector<Look>& looks) {
    std::vector<std::string> ids;
    for (const Look& look : looks) ids.push_back(look.id);
    return ids;
}

const TiltSettings untilted = TiltSettings::flat();
// The tilt a flat look is given when shown in 3D; the tilt tests below expect exactly these
// numbers.
const TiltSettings gentle{-10, 8, 0.6, 2.2};
const FocusSettings idleFocus = FocusSettings::off();

// Saved looks live in their own store for each test.
class LookTest : public ::testing::Test {
protected:
    // Declared before store because members are initialised in order and store is built from
    // *defaults; swapping the two would bind it to an object that does not yet exist.
    std::unique_ptr<platform::Defaults> defaults = platform::Defaults::makeInMemory();
    MyLooks store{*defaults};

    // Gives each saved look a window frame, so tests can tell a saved look's own frame from the
    // frame passed in.
    SavedLook saved(std::string id, std::string basedOn = "plain") {
        SavedLook look;
        look.id = std::move(id);
        look.name = "Mine";
        look.basedOn = std::move(basedOn);
        look.settings.frame = FrameStyle::window;
        return look;
    }
};

TEST(LookTable, FourteenBuiltInLooksInOrder) {
    EXPECT_EQ(idsOf(Look::builtIn()),
              (std::vector<std::string>{"plain", "cutout", "match", "straight", "hero-left", "hero-right",
                                        "lay-back", "editorial", "aurora", "spotlight", "ember", "neon",
                                        "sky", "mora"}));
    // Ids and display names differ: the id "straight" is shown as "Studio".
    EXPECT_EQ(builtIn("straight").name, "Studio");
    EXPECT_EQ(builtIn("hero-left").name, "Hero left");
    EXPECT_EQ(&Look::builtIn(), &Look::builtIn());
}

TEST(LookTable, SharedFieldsOfEveryBuiltInLook) {
    for (const Look& look : Look::builtIn()) {
        SCOPED_TRACE(look.id);
        // Every built-in look has an idle focus, the same edge strength and tilt distance, and no
        // frame of its own, so the passed frame is used. Only neon draws an inset.
        EXPECT_EQ(look.focus, idleFocus);
        EXPECT_EQ(look.edge.strength, 0.5);
        EXPECT_EQ(look.tilt.distance, 2.2);
        EXPECT_EQ(look.frame, std::nullopt);
        if (look.id == "neon") {
            EXPECT_EQ(look.inset, (InsetSettings{0.006, hex(0x8b5cf6), false}));
        } else {
            EXPECT_EQ(look.inset, (InsetSettings{0, {1, 1, 1, 1}, false}));
        }
    }
}

TEST(LookTable, OnlyMatchDerivesAndFiveLooksTurnToTheScreenshotsHue) {
    std::vector<std::string> derived;
    std::vector<std::pair<std::string, double>> turned;
    for (const Look& look : Look::builtIn()) {
        // A hue offset of 0 still counts as present, so "straight" and "aurora" are turned even
        // though they add nothing to the screenshot's hue.
        if (look.derivesBackground) derived.push_back(look.id);
        if (look.hueOffset) turned.emplace_back(look.id, *look.hueOffset);
    }
    EXPECT_EQ(derived, std::vector<std::string>{"match"});
    EXPECT_EQ(turned, (std::vector<std::pair<std::string, double>>{
                          {"straight", 0}, {"hero-left", 30}, {"hero-right", 150}, {"lay-back", -40}, {"aurora", 0}}));
}

TEST(LookTable, RowsReadAsTheTableGivesThem) {
    const Look& editorial = builtIn("editorial");
    EXPECT_EQ(editorial.padding, 0.073);
    EXPECT_EQ(editorial.cornerRadius, 0.08);
    EXPECT_EQ(editorial.shadow, (ShadowSettings{0.3, 0.035, 0.014}));
    EXPECT_EQ(editorial.tilt, (TiltSettings{-9, 6, 0.54, 2.2}));
    EXPECT_EQ(editorial.background, Background::solid(hex(0xf5f2ec)));
    EXPECT_EQ(editorial.light.strength, 0.1);

    const Look& spotlight = builtIn("spotlight");
    EXPECT_EQ(spotlight.shadow, (ShadowSettings{0.78, 0.065, 0.034}));
    EXPECT_EQ(spotlight.tilt, (TiltSettings{0, 11, 0, 2.2}));
    EXPECT_EQ(spotlight.light.strength, 0.22);
    EXPECT_EQ(spotlight.grain.strength, 0);
    EXPECT_EQ(spotlight.glow.strength, 0.34);
    EXPECT_EQ(spotlight.sheen.strength, 0.75);

    EXPECT_EQ(builtIn("cutout").background, Background::transparent());
    EXPECT_EQ(builtIn("match").background, Background::standard());
    EXPECT_EQ(builtIn("neon").background,
              Background::mesh(hex(0x07070d), {{hex(0x2a1260), 0.2, 0.2, 0.55}, {hex(0x101b4a), 0.85, 0.85, 0.55}}));
    EXPECT_EQ(builtIn("hero-right").tilt, (TiltSettings{15, 12, -1.1, 2.2}));
}

TEST(LookTable, MeshBackgroundPlacesHighlightAndShade) {
    // The middle colour is the mesh base. The first colour becomes one blob near the top-left
    // corner, and the third colour becomes two blobs near the bottom corners, each with its own
    // last value.
    EXPECT_EQ(Look::meshBackground(0x44537a, 0x252f4a, 0x10152a),
              Background::mesh({0x25 / 255.0, 0x2f / 255.0, 0x4a / 255.0, 1},
                               {{{0x44 / 255.0, 0x53 / 255.0, 0x7a / 255.0, 1}, 0.16, 0.1, 0.72},
                                {{0x10 / 255.0, 0x15 / 255.0, 0x2a / 255.0, 1}, 0.92, 0.95, 0.72},
                                {{0x10 / 255.0, 0x15 / 255.0, 0x2a / 255.0, 1}, 0.02, 1.02, 0.42}}));
    EXPECT_EQ(builtIn("straight").background, Look::meshBackground(0x44537a, 0x252f4a, 0x10152a));
}

TEST_F(LookTest, AllListsSavedLooksAfterTheBuiltInOnes) {
    // With an empty store only the 14 built-ins are listed; saved looks follow them in the order
    // they were saved.
    EXPECT_EQ(Look::all(store).size(), 14u);
    ASSERT_TRUE(store.save({saved("mine-1"), saved("mine-2")}));
    const auto all = Look::all(store);
    ASSERT_EQ(all.size(), 16u);
    // A listed saved look equals the result of converting it with fromSaved.
    EXPECT_EQ(all[14], Look::fromSaved(saved("mine-1")));
    EXPECT_EQ(all[15].id, "mine-2");
}

TEST_F(LookTest, IndexFindsTheFirstLookWithTheIdOrPlain) {
    ASSERT_TRUE(store.save({saved("mine-caf\u00e9")}));
    EXPECT_EQ(Look::index("mora", store), 13u);
    EXPECT_EQ(Look::index("straight", store), 3u);
    // The precomposed and decomposed spellings of "café" find the same saved look, so ids are
    // matched after canonical equivalence.
    EXPECT_EQ(Look::index("mine-cafe\u0301", store), 14u);   // canonically the same id
    // A display name is not an id, so "Studio" falls back to plain at index 0, as does the empty
    // id.
    EXPECT_EQ(Look::index("Studio", store), 0u);
    EXPECT_EQ(Look::index("", store), 0u);
}

TEST_F(LookTest, StartIndexPrefersDefaultThenHabitThenColours) {
    ASSERT_TRUE(store.save({saved("mine-1")}));
    const double grey018 = testing_support::greyOfLuminance018();
    // nextafter toward 0 gives the largest double below the threshold, so these "dark" cases sit
    // just under luminance 0.18.
    const double darkGrey = std::nextafter(grey018, 0.0);
    const ScreenshotColors light{{0.9, 0.9, 0.9, 1}, std::nullopt};
    const ScreenshotColors atThreshold{{grey018, grey018, grey018, 1}, 200};
    const ScreenshotColors darkGreyish{{darkGrey, darkGrey, darkGrey, 1}, std::nullopt};
    const ScreenshotColors darkColourful{{darkGrey, darkGrey, darkGrey, 1}, 200};
    const ScreenshotColors unmeasurable{{nan, nan, nan, 1}, std::nullopt};
    using Id = std::optional<std::string_view>;

    struct Case { const char* name; ScreenshotColors colors; Id defaultLook, habitLook; Look::Start expected; };
    // Order shown: a default id that exists wins and is reported as not a habit; otherwise a habit
    // id that exists is reported with true. Otherwise luminance of at least 0.18, or NaN, opens
    // Studio (3); darker with a hue opens Match (2); darker without a hue opens Sky (12).
    const Case cases[] = {
        {"default wins over habit", darkColourful, "editorial", "mora", {7, false}},
        {"default may be a saved look", light, "mine-1", std::nullopt, {14, false}},
        {"deleted default falls to habit", light, "mine-gone", "ember", {10, true}},
        {"habit may be a saved look", light, std::nullopt, "mine-1", {14, true}},
        {"both gone: light opens Studio", light, "mine-gone", "mine-old", {3, false}},
        {"luminance exactly 0.18 is light", atThreshold, std::nullopt, std::nullopt, {3, false}},
        {"dark without hue opens Sky", darkGreyish, std::nullopt, std::nullopt, {12, false}},
        {"dark with hue opens Match", darkColourful, std::nullopt, std::nullopt, {2, false}},
        {"unmeasurable counts as light", unmeasurable, std::nullopt, std::nullopt, {3, false}},
        {"empty ids name nothing", darkGreyish, "", "", {12, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Look::startIndex(c.colors, c.defaultLook, c.habitLook, store), c.expected);
    }
}

TEST(LookSettings, TiltIsFlatOrGivesFlatLooksAGentleAngle) {
    Look distant = builtIn("plain");
    distant.tilt = {0, 0, 0, 3};
    Look negativeZero = builtIn("plain");
    negativeZero.tilt = {-0.0, 0, -0.0, 2.2};
    struct Case { const char* name; Look look; bool flat; TiltSettings expected; };
    // Shown flat, every look gets TiltSettings::flat(). In 3D, a look whose three angles are zero
    // at distance 2.2 gets the gentle tilt instead, and negative zeros count as zero. A distance
    // of 3 keeps the look's own tilt.
    const Case cases[] = {
        {"Plain in 3D", builtIn("plain"), false, gentle},
        {"Studio in 3D", builtIn("straight"), false, gentle},
        {"Lay back in 3D", builtIn("lay-back"), false, {0, 14, 0, 2.2}},
        {"Lay back flat", builtIn("lay-back"), true, untilted},
        {"Hero left flat", builtIn("hero-left"), true, untilted},
        {"distance 3 is not flat", distant, false, {0, 0, 0, 3}},
        {"distance 3 shown flat", distant, true, untilted},
        {"negative zeros are flat", negativeZero, false, gentle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.look.settings(std::nullopt, FrameStyle::none, c.flat).tilt, c.expected);
    }
    for (const Look& look : Look::builtIn()) {
        EXPECT_EQ(look.settings(std::nullopt, FrameStyle::none, true).tilt, untilted) << look.id;
    }
}

TEST(LookSettings, CopiesTheLooksValuesUnclampedAndTakesThePassedFrame) {
    Look look = builtIn("neon");
    // Out-of-range values such as padding 3 and grain 0.2 come through unclamped.
    look.padding = 3;
    look.grain.strength = 0.2;
    const BeautifySettings s = look.settings(std::nullopt, FrameStyle::browser, false);
    EXPECT_EQ(s.padding, 3);
    EXPECT_EQ(s.cornerRadius, 0.13);
    EXPECT_EQ(s.shadow, (ShadowSettings{0.7, 0.06, 0.028}));
    EXPECT_EQ(s.background, look.background);
    EXPECT_EQ(s.tilt, look.tilt);
    EXPECT_EQ(s.frame, FrameStyle::browser);
    EXPECT_EQ(s.focus, idleFocus);
    EXPECT_EQ(s.light.strength, 0.17);
    EXPECT_EQ(s.inset, look.inset);
    EXPECT_EQ(s.edge.strength, 0.5);
    EXPECT_EQ(s.grain.strength, 0.2);
    EXPECT_EQ(s.glow.strength, 0.14);
    EXPECT_EQ(s.sheen.strength, 0.5);

    // A look's own frame overrides the frame passed to settings().
    look.frame = FrameStyle::glass;
    EXPECT_EQ(look.settings(std::nullopt, FrameStyle::browser, false).frame, FrameStyle::glass);
}

TEST(LookSettings, BackdropByTheFirstRuleThatApplies) {
    const ScreenshotColors blueish{{0.2, 0.3, 0.5, 1}, 220};
    const ScreenshotColors grey{{0.5, 0.5, 0.5, 1}, std::nullopt};
    Look turnedTransparent = builtIn("cutout");
    turnedTransparent.hueOffset = 40;

    struct Case { const char* name; Look look; std::optional<ScreenshotColors> shot; Background expected; };
    // Rules in order: Match without a screenshot gets the standard gradient, and with one gets the
    // screenshot's matched backdrop, even from a grey shot. A look with no hue offset keeps its
    // backdrop, transparent is never turned, and a shot without a hue leaves Studio's mesh as it
    // is.
    const Case cases[] = {
        {"Match without a screenshot", builtIn("match"), std::nullopt, Background::standard()},
        {"Studio without a screenshot", builtIn("straight"), std::nullopt, builtIn("straight").background},
        {"Match derives from the screenshot", builtIn("match"), blueish, blueish.matchedBackdrop()},
        {"Match derives also from a grey one", builtIn("match"), grey, grey.matchedBackdrop()},
        {"no hue offset keeps the backdrop", builtIn("ember"), blueish, builtIn("ember").background},
        {"transparent is never turned", turnedTransparent, blueish, Background::transparent()},
        {"no dominant hue keeps Studio's mesh", builtIn("straight"), grey, builtIn("straight").background},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.look.settings(c.shot, FrameStyle::none, false).background, c.expected);
    }
}

// A turned backdrop's first colour keeps its OKLCH lightness and takes the hue of the
// screenshot's hue (as a saturated HSL colour) plus the look's offset.
TEST(LookSettings, TurnedBackdropsTakeTheScreenshotsHuePlusTheOffset) {
    const double screenshotHue = 240;
    const ScreenshotColors shot{{0.3, 0.3, 0.6, 1}, screenshotHue};
    // The screenshot hue is made into an HSL colour with saturation 0.7 and lightness 0.5, and
    // that colour's OKLCH hue is the target.
    const double target = rgbFromHSL(screenshotHue, 0.7, 0.5).oklch().hue;
    for (const char* id : {"straight", "hero-left", "hero-right", "lay-back", "aurora"}) {
        SCOPED_TRACE(id);
        const Look& look = builtIn(id);
        const Background turned = look.settings(shot, FrameStyle::none, false).background;
        ASSERT_NE(turned.asMesh(), nullptr);
        const OKLCH before = look.background.asMesh()->base.oklch();
        const OKLCH after = turned.asMesh()->base.oklch();
        // Adding 360 before fmod wraps negative sums, such as lay-back's −40 offset, into 0..360.
        const double expectedHue = std::fmod(target + *look.hueOffset + 360, 360.0);
        EXPECT_NEAR(after.hue, expectedHue, 0.01);
        EXPECT_NEAR(after.lightness, before.lightness, 1e-6);
        EXPECT_EQ(turned.asMesh()->blobs.size(), look.background.asMesh()->blobs.size());
        // The whole mesh is turned by the gap between the base's own OKLCH hue and the target plus
        // the offset, so every blob turns by the same amount.
        EXPECT_EQ(turned, look.background.hueRotated(before.hue, target + *look.hueOffset));
    }
}

TEST(LookFromSaved, TakesSettingsOrFollowsTheBaseLook) {
    SavedLook saved;
    saved.id = "mine-1";
    saved.name = "My Studio";
    saved.basedOn = "straight";
    saved.settings.padding = 0.2;
    saved.settings.cornerRadius = 0.3;
    saved.settings.shadow = {0.1, 0.2, 0.05};
    saved.settings.background = Background::solid({0.1, 0.2, 0.3, 1});
    saved.settings.tilt = {5, 6, 7, 3};
    saved.settings.frame = FrameStyle::stack;
    saved.settings.focus = {0.9, 0.1, 0.2, 0.3, 0.3, FocusSettings::Shape::circle};
    saved.settings.light = {0.4};
    saved.settings.inset = {0.05, {0, 1, 0, 1}, true};
    saved.settings.edge = {0.7};
    saved.settings.grain = {0.03};
    saved.settings.glow = {0.3};
    saved.settings.sheen = {0.9};

    Look own;
    own.id = "mine-1";
    own.name = "My Studio";
    own.derivesBackground = false;
    own.padding = 0.2;
    own.cornerRadius = 0.3;
    own.shadow = {0.1, 0.2, 0.05};
    own.background = Background::solid({0.1, 0.2, 0.3, 1});
    own.tilt = {5, 6, 7, 3};
    own.focus = idleFocus;
    own.light = {0.4};
    own.inset = {0.05, {0, 1, 0, 1}, true};
    own.edge = {0.7};
    own.grain = {0.03};
    own.glow = {0.3};
    own.sheen = {0.9};
    own.hueOffset = std::nullopt;
    own.frame = FrameStyle::stack;
    // Conversion copies the saved numbers, background, tilt and frame, but resets focus to idle,
    // and does not derive or turn the background unless the look follows its base.
    EXPECT_EQ(Look::fromSaved(saved), own);

    struct Case { const char* basedOn; bool color, angle; const char* base; };
    // Following colour takes the base's background, derivesBackground flag and hue offset, and
    // following angle takes its tilt. Bases are looked up among built-ins only, so a saved or
    // unknown id falls back to plain.
    const Case cases[] = {
        {"straight", true, false, "straight"},
        {"match", true, true, "match"},
        {"hero-right", false, true, "hero-right"},
        {"mine-2", true, true, "plain"},          // saved looks are never bases
        {"no-such-look", true, true, "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.basedOn);
        SavedLook following = saved;
        following.basedOn = c.basedOn;
        following.colorFollowsLook = c.color;
        following.angleFollowsLook = c.angle;
        const Look& base = builtIn(c.base);
        Look expected = own;
        if (c.color) {
            expected.derivesBackground = base.derivesBackground;
            expected.background = base.background;
            expected.hueOffset = base.hueOffset;
        }
        if (c.angle) expected.tilt = base.tilt;
        EXPECT_EQ(Look::fromSaved(following), expected);
    }
}

TEST(LookFromSaved, ConvertedLooksResolveWithTheirOwnFrameAndBase) {
    const ScreenshotColors shot{{0.2, 0.2, 0.2, 1}, 30};
    SavedLook saved;
    saved.id = "mine-1";
    saved.basedOn = "match";
    saved.colorFollowsLook = true;
    saved.settings.tilt = untilted;
    saved.settings.frame = FrameStyle::window;

    const Look fromMatch = Look::fromSaved(saved);
    // Following Match, the converted look derives its backdrop from the shot. Its own window frame
    // beats the passed glass, and its flat tilt becomes the gentle 3D tilt.
    const BeautifySettings s = fromMatch.settings(shot, FrameStyle::glass, false);
    EXPECT_EQ(s.background, shot.matchedBackdrop());
    EXPECT_EQ(s.frame, FrameStyle::window);
    EXPECT_EQ(s.tilt, gentle);   // its own flat tilt, shown in 3D
    EXPECT_EQ(s.focus, idleFocus);

    saved.basedOn = "straight";
    const BeautifySettings studio = Look::fromSaved(saved).settings(shot, FrameStyle::none, false);
    EXPECT_EQ(studio.background, builtIn("straight").settings(shot, FrameStyle::none, false).background);
    // Following Studio, the backdrop is turned toward the shot's hue of 30, so it differs from
    // Studio's stored mesh.
    EXPECT_NE(studio.background, builtIn("straight").background);
}

}  // namespace
}  // namespace pelmora
