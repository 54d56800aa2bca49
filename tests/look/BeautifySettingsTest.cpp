/*
 * Checks BeautifySettings, the full composition record: its standard values, how clamped() bounds
 * each numeric field, the use of the tilt and focus clamps, the fields clamping leaves alone, that
 * clamping is idempotent, and memberwise equality. It also checks FrameStyle raw strings and
 * border rules, and value equality of ShadowCast and GlowLayout. A table of named accessors lets
 * one loop write any numeric field of one record and read the same field of another.
 */
#include "look/BeautifySettings.h"

#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "look/GlowLayout.h"
#include "look/ShadowCast.h"

namespace pelmora {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(BeautifySettings, StandardComposition) {
    const BeautifySettings& s = BeautifySettings::standard();
    EXPECT_EQ(&s, &BeautifySettings::standard());
    // The standard composition has no padding, no light and no sheen, while grain and glow are
    // small but not zero.
    EXPECT_EQ(s.padding, 0);
    EXPECT_EQ(s.cornerRadius, 0.12);
    EXPECT_EQ(s.shadow, (ShadowSettings{0.45, 0.05, 0.022}));
    EXPECT_EQ(s.background, Background::standard());
    EXPECT_EQ(s.tilt, (TiltSettings{-18, 8, 0, 2.2}));
    EXPECT_EQ(s.frame, FrameStyle::none);
    EXPECT_EQ(s.focus, (FocusSettings{0.6, 0.5, 0.5, 0.5, 0.4, FocusSettings::Shape::rectangle}));
    EXPECT_EQ(s.light.strength, 0);
    EXPECT_EQ(s.inset, (InsetSettings{0, {1, 1, 1, 1}, false}));
    EXPECT_EQ(s.edge.strength, 0.5);
    EXPECT_EQ(s.grain.strength, 0.016);
    EXPECT_EQ(s.glow.strength, 0.16);
    EXPECT_EQ(s.sheen.strength, 0);
    // A default-constructed record equals standard(), so both paths start from the same values.
    EXPECT_EQ(BeautifySettings{}, s);
}

// One number of a composition, reached through a setter and a getter.
struct Number {
    std::string name;
    // Returning double& requires each lambda to spell out its return type; without it the lambda
    // would return a copy and assignments through it would be lost.
    std::function<double&(BeautifySettings&)> at;
};

const Number numbers[] = {
    {"padding", [](BeautifySettings& s) -> double& { return s.padding; }},
    {"cornerRadius", [](BeautifySettings& s) -> double& { return s.cornerRadius; }},
    {"shadow.opacity", [](BeautifySettings& s) -> double& { return s.shadow.opacity; }},
    {"shadow.blur", [](BeautifySettings& s) -> double& { return s.shadow.blur; }},
    {"shadow.offsetY", [](BeautifySettings& s) -> double& { return s.shadow.offsetY; }},
    {"light", [](BeautifySettings& s) -> double& { return s.light.strength; }},
    {"inset.width", [](BeautifySettings& s) -> double& { return s.inset.width; }},
    {"edge", [](BeautifySettings& s) -> double& { return s.edge.strength; }},
    {"grain", [](BeautifySettings& s) -> double& { return s.grain.strength; }},
    {"glow", [](BeautifySettings& s) -> double& { return s.glow.strength; }},
    {"sheen", [](BeautifySettings& s) -> double& { return s.sheen.strength; }},
};

// Searches the table by name; an unknown name throws instead of returning some other entry, so a
// misspelt case fails loudly.
const Number& number(const std::string& name) {
    for (const auto& n : numbers) {
        if (n.name == name) return n;
    }
    throw std::logic_error("no number " + name);
}

TEST(BeautifySettings, ClampedPutsEveryNumberInItsRange) {
    struct Case { std::string number; double in, out; };
    // The ranges shown are: padding, cornerRadius, shadow opacity, light, edge and sheen 0..1;
    // blur 0..0.5; offsetY −0.25..0.25; inset width 0..0.12; grain 0..0.05; glow 0..0.4. NaN and
    // both infinities go to the lower bound, so an infinite padding becomes 0 and an infinite
    // offsetY becomes −0.25, not the upper bound.
    const Case cases[] = {
        {"padding", nan, 0}, {"padding", inf, 0}, {"padding", -inf, 0}, {"padding", 1.7, 1},
        {"padding", -0.3, 0}, {"padding", 0.4, 0.4},
        {"cornerRadius", 2, 1}, {"cornerRadius", inf, 0}, {"cornerRadius", -1, 0},
        {"shadow.opacity", 1.2, 1}, {"shadow.opacity", nan, 0},
        {"shadow.blur", 0.9, 0.5}, {"shadow.blur", -0.1, 0},
        {"shadow.offsetY", nan, -0.25}, {"shadow.offsetY", inf, -0.25},
        {"shadow.offsetY", 0.3, 0.25}, {"shadow.offsetY", -1, -0.25}, {"shadow.offsetY", -0.1, -0.1},
        {"light", 3, 1}, {"light", nan, 0},
        {"inset.width", 0.2, 0.12}, {"inset.width", inf, 0}, {"inset.width", 0.05, 0.05},
        {"edge", 1.1, 1}, {"edge", -inf, 0},
        {"grain", 0.08, 0.05}, {"grain", nan, 0}, {"grain", 0.02, 0.02},
        {"glow", 0.5, 0.4}, {"glow", inf, 0},
        {"sheen", 7, 1}, {"sheen", -0.5, 0},
    };
    for (const auto& c : cases) {
        const Number& n = number(c.number);
        BeautifySettings s;
        n.at(s) = c.in;
        BeautifySettings clamped = s.clamped();
        EXPECT_EQ(n.at(clamped), c.out) << c.number << " " << c.in;
        // Nothing else moves.
        n.at(clamped) = c.out;
        n.at(s) = c.out;
        EXPECT_EQ(clamped, s) << c.number;
    }
}

TEST(BeautifySettings, ClampedUsesTheTiltAndFocusClamps) {
    BeautifySettings s;
    // The clamped tilt shows NaN going to −45, 50 capped to 35, −25 raised to −20 and distance 0.5
    // raised to 1.
    s.tilt = {nan, 50, -25, 0.5};
    s.focus = {nan, -0.2, 1.5, 0, inf, FocusSettings::Shape::circle};
    BeautifySettings clamped = s.clamped();
    EXPECT_EQ(clamped.tilt, s.tilt.clamped());
    EXPECT_EQ(clamped.tilt, (TiltSettings{-45, 35, -20, 1}));
    EXPECT_EQ(clamped.focus, s.focus.clamped());
}

TEST(BeautifySettings, ClampedLeavesColoursAndFrameAlone) {
    BeautifySettings s;
    s.inset.color = {1.5, -0.2, 0.5, 2};
    s.inset.matchesEdge = true;
    s.frame = FrameStyle::glass;
    // Colour channels and blob positions outside 0..1 survive clamping, and the background keeps
    // the same blob storage rather than being rebuilt.
    s.background = Background::mesh({2, 2, 2, 1}, {{{1.4, 0, 0, 1}, 1.02, -3, 9}});
    BeautifySettings clamped = s.clamped();
    EXPECT_EQ(clamped.inset.color, (RGBAColor{1.5, -0.2, 0.5, 2}));
    EXPECT_TRUE(clamped.inset.matchesEdge);
    EXPECT_EQ(clamped.frame, FrameStyle::glass);
    EXPECT_EQ(clamped.background, s.background);
    EXPECT_TRUE(clamped.background.asMesh()->blobs.sharesStorageWith(s.background.asMesh()->blobs));
}

TEST(BeautifySettings, ClampingIsIdempotent) {
    EXPECT_EQ(BeautifySettings::standard().clamped(), BeautifySettings::standard());
    BeautifySettings wild;
    // Every numeric field is pushed to 1e9 so each field hits its upper bound; a second clamp must
    // then leave everything in place.
    for (const auto& n : numbers) n.at(wild) = 1e9;
    wild.tilt = {inf, -inf, nan, 1e9};
    wild.focus = {5, -5, nan, 1e-9, 2, FocusSettings::Shape::circle};
    BeautifySettings once = wild.clamped();
    EXPECT_EQ(once.clamped(), once);
}

TEST(BeautifySettings, EqualityIsMemberwise) {
    const BeautifySettings standard = BeautifySettings::standard();
    BeautifySettings negativeZero = standard;
    // −0.0 compares equal to 0, and a NaN field makes a record unequal even to itself, which shows
    // that fields are compared with plain ==.
    negativeZero.padding = -0.0;
    EXPECT_EQ(negativeZero, standard);

    BeautifySettings withNaN = standard;
    withNaN.padding = nan;
    BeautifySettings copy = withNaN;
    EXPECT_NE(withNaN, copy);
    EXPECT_FALSE(withNaN == withNaN);

    const MeshBlob a{{1, 0, 0, 1}, 0.1, 0.1, 0.5};
    const MeshBlob b{{0, 0, 1, 1}, 0.9, 0.9, 0.5};
    BeautifySettings first = standard, second = standard;
    first.background = Background::mesh({0, 0, 0, 1}, {a, b});
    second.background = Background::mesh({0, 0, 0, 1}, {b, a});
    EXPECT_NE(first, second);

    // Every field takes part.
    for (const auto& n : numbers) {
        BeautifySettings changed = standard;
        // A step of 0.001 is enough to change each field, so the loop proves that every listed
        // number takes part in ==.
        n.at(changed) += 0.001;
        EXPECT_NE(changed, standard) << n.name;
    }
    BeautifySettings other = standard;
    other.frame = FrameStyle::window;
    EXPECT_NE(other, standard);
    other = standard;
    other.inset.matchesEdge = true;
    EXPECT_NE(other, standard);
    other = standard;
    other.inset.color.alpha = 0.5;
    EXPECT_NE(other, standard);
    other = standard;
    other.tilt.distance = 2.3;
    EXPECT_NE(other, standard);
    other = standard;
    other.focus.shape = FocusSettings::Shape::circle;
    EXPECT_NE(other, standard);
}

TEST(FrameStyle, RawValuesAndBorders) {
    struct Case { FrameStyle style; const char* raw; bool allowsBorder; };
    // Cases are listed in the order of allFrameStyles, and the loop checks that position as well;
    // only stack and glass refuse a border.
    const Case cases[] = {{FrameStyle::none, "none", true}, {FrameStyle::window, "window", true},
                          {FrameStyle::browser, "browser", true}, {FrameStyle::stack, "stack", false},
                          {FrameStyle::glass, "glass", false}};
    ASSERT_EQ(allFrameStyles.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allFrameStyles[i], c.style);
        EXPECT_EQ(rawValue(c.style), c.raw);
        EXPECT_EQ(frameStyleFromRaw(c.raw), c.style);
        EXPECT_EQ(allowsBorder(c.style), c.allowsBorder) << c.raw;
    }
    // Parsing is exact: case, surrounding spaces and unknown words all give nullopt.
    for (std::string bad : {"Window", "GLASS", "", "frame", " none"}) {
        EXPECT_EQ(frameStyleFromRaw(bad), std::nullopt) << bad;
    }
}

TEST(RenderRecords, ShadowCastAndGlowLayoutCompareByValue) {
    const ShadowCast cast{{0, 12}, 24, {0, 0, 0, 0.45}};
    // A −0.0 component compares equal to 0 here too; changing the last colour's alpha or the
    // middle number breaks equality.
    EXPECT_EQ(cast, (ShadowCast{{-0.0, 12}, 24, {0, 0, 0, 0.45}}));
    EXPECT_NE(cast, (ShadowCast{{0, 12}, 24, {0, 0, 0, 0.4}}));
    EXPECT_NE(cast, (ShadowCast{{0, 12}, 23, {0, 0, 0, 0.45}}));
    const GlowLayout glow{0.16, 300, {400, 250}};
    EXPECT_EQ(glow, (GlowLayout{0.16, 300, {400, 250}}));
    EXPECT_NE(glow, (GlowLayout{0.16, 300, {400, 251}}));
}

}  // namespace
}  // namespace pelmora
