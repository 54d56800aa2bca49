/*
 * Builds the fourteen built-in looks from a table of rows, lists them together with the user's
 * saved looks, and turns a chosen look into the settings for one screenshot. Built-ins are made
 * once. all() rebuilds the full list on every call, converting each saved look through fromSaved,
 * which takes a built-in as its base. Lookups by id fall back to index 0, Plain.
 */
#include "look/Look.h"

#include <algorithm>

#include "platform/text/Text.h"

namespace pelmora {
namespace {

// Takes the three low bytes, each divided by 255, with alpha 1; for example 0x336699 gives 0.2,
// 0.4 and 0.6. Higher bits are ignored.
RGBAColor hex(std::uint32_t rgb) {
    return {double((rgb >> 16) & 0xff) / 255, double((rgb >> 8) & 0xff) / 255,
            double(rgb & 0xff) / 255, 1};
}

MeshBlob blob(std::uint32_t rgb, double x, double y, double radius) { return {hex(rgb), x, y, radius}; }

// What every built-in look shares: no focus effect on a centred area, a half-strength edge
// rim, no border and no frame of its own.
constexpr double standardDistance = TiltSettings::flat().distance;

// Initialised by position in makeBuiltIn, so each table entry must follow this member order
// exactly; pan, tilt and roll become the tilt angles.
struct Row {
    const char* id;
    const char* name;
    bool derivesBackground;
    double padding;
    double cornerRadius;
    ShadowSettings shadow;
    double pan, tilt, roll;
    double light, grain, glow, sheen;
    std::optional<double> hueOffset;
    Background background;
    // Every row except Neon's leaves this out, getting width 0 and a white colour.
    InsetSettings inset{0, hex(0xffffff), false};
};

// frame stays empty, so settings() falls back to the frame it is passed.
Look lookOf(const Row& row) {
    Look look;
    look.id = row.id;
    look.name = row.name;
    look.derivesBackground = row.derivesBackground;
    look.padding = row.padding;
    look.cornerRadius = row.cornerRadius;
    look.shadow = row.shadow;
    look.background = row.background;
    look.tilt = {row.pan, row.tilt, row.roll, standardDistance};
    look.focus = FocusSettings::off();
    look.light = {row.light};
    look.inset = row.inset;
    look.edge = {0.5};
    look.grain = {row.grain};
    look.glow = {row.glow};
    look.sheen = {row.sheen};
    look.hueOffset = row.hueOffset;
    return look;
}

// The table order is the order of builtIn() and all(), so Plain, which every failed lookup falls
// back to, must stay first.
std::vector<Look> makeBuiltIn() {
    using M = Look;
    const auto none = std::nullopt;
    const Row rows[] = {
        {"plain", "Plain", false, 0, 0.1, {0.3, 0.032, 0.012}, 0, 0, 0, 0, 0, 0, 0, none,
         Background::solid(hex(0xf2f2f5))},
        {"cutout", "Cutout", false, 0, 0.1, {0.35, 0.03, 0.012}, 14, 11, -1.2, 0.17, 0, 0, 0.5, none,
         Background::transparent()},
        {"match", "Match", true, 0, 0.12, {0.45, 0.05, 0.022}, -13, 10, 0.9, 0.17, 0.016, 0.16, 0.5, none,
         Background::standard()},
        {"straight", "Studio", false, 0, 0.11, {0.5, 0.045, 0.022}, 0, 0, 0, 0.08, 0.016, 0.14, 0, 0,
         M::meshBackground(0x44537a, 0x252f4a, 0x10152a)},
        {"hero-left", "Hero left", false, 0, 0.14, {0.55, 0.055, 0.025}, -15, 12, 1.1, 0.17, 0.016, 0.16, 0.5, 30,
         M::meshBackground(0x6b5ce7, 0x3a2ba3, 0x160f4a)},
        {"hero-right", "Hero right", false, 0, 0.14, {0.55, 0.055, 0.025}, 15, 12, -1.1, 0.17, 0.016, 0.16, 0.5, 150,
         M::meshBackground(0xc43a78, 0x7e1a4e, 0x2e0822)},
        {"lay-back", "Lay back", false, 0, 0.16, {0.62, 0.07, 0.03}, 0, 14, 0, 0.17, 0.016, 0.2, 0.5, -40,
         M::meshBackground(0x1e9a74, 0x0d5645, 0x03241d)},
        {"editorial", "Editorial", false, 0.073, 0.08, {0.3, 0.035, 0.014}, -9, 6, 0.54, 0.1, 0, 0, 0, none,
         Background::solid(hex(0xf5f2ec))},
        {"aurora", "Aurora", false, 0, 0.13, {0.6, 0.06, 0.026}, -10, 8, 0.6, 0.17, 0.016, 0.18, 0.5, 0,
         Background::mesh(hex(0x0d1230), {blob(0x16807f, 0.12, 0.15, 0.62), blob(0x5337b0, 0.88, 0.18, 0.58),
                                          blob(0x7e2a6e, 0.82, 0.88, 0.55), blob(0x174e86, 0.15, 0.85, 0.5)})},
        {"spotlight", "Spotlight", false, 0, 0.12, {0.78, 0.065, 0.034}, 0, 11, 0, 0.22, 0, 0.34, 0.75, none,
         Background::solid(hex(0x0a0a0f))},
        {"ember", "Ember", false, 0, 0.13, {0.6, 0.058, 0.026}, 12, 9, -0.7, 0.17, 0.016, 0.16, 0.5, none,
         Background::mesh(hex(0x2a0d0c), {blob(0xa83a1c, 0.15, 0.18, 0.6), blob(0xb8661e, 0.85, 0.14, 0.45),
                                          blob(0x6e1729, 0.84, 0.86, 0.6), blob(0x3e120e, 0.2, 0.85, 0.5)})},
        {"neon", "Neon", false, 0, 0.13, {0.7, 0.06, 0.028}, -12, 10, 0.8, 0.17, 0.016, 0.14, 0.5, none,
         Background::mesh(hex(0x07070d), {blob(0x2a1260, 0.2, 0.2, 0.55), blob(0x101b4a, 0.85, 0.85, 0.55)}),
         {0.006, hex(0x8b5cf6), false}},
        {"sky", "Sky", false, 0, 0.12, {0.4, 0.05, 0.022}, -9, 6, 0.5, 0.1, 0.016, 0, 0, none,
         Background::mesh(hex(0xeef2ff), {blob(0xc7d2fe, 0.12, 0.12, 0.7), blob(0xf5d0fe, 0.9, 0.88, 0.7),
                                          blob(0xbae6fd, 0.9, 0.1, 0.5)})},
        {"mora", "Mora", false, 0, 0.12, {0.4, 0.05, 0.022}, 9, 6, -0.5, 0.1, 0.016, 0, 0, none,
         Background::mesh(hex(0xfce3d7), {blob(0xfff3ec, 0.12, 0.12, 0.7), blob(0xcfe5cb, 0.9, 0.88, 0.7),
                                          blob(0xf6bba6, 0.9, 0.1, 0.5)})},
    };
    std::vector<Look> looks;
    for (const Row& row : rows) looks.push_back(lookOf(row));
    return looks;
}

// The colour a backdrop's hue is measured on; none for a transparent backdrop.
std::optional<RGBAColor> firstColor(const Background& background) {
    if (const auto* solid = background.asSolid()) return solid->color;
    if (const auto* gradient = background.asLinearGradient()) return gradient->from;
    if (const auto* mesh = background.asMesh()) return mesh->base;
    return std::nullopt;
}

// Checks in order: no screenshot gives the own backdrop; a deriving look takes the screenshot's
// matched backdrop; without a hue offset, a dominant hue or a measurable colour (a transparent
// backdrop) the own backdrop stays; otherwise it is turned from its first colour's OKLCH hue to
// the target.
Background resolvedBackground(const Look& look, const std::optional<ScreenshotColors>& screenshot) {
    if (!screenshot) return look.background;
    if (look.derivesBackground) return screenshot->matchedBackdrop();
    if (!look.hueOffset || !screenshot->dominantHue) return look.background;
    const auto source = firstColor(look.background);
    if (!source) return look.background;
    const double sourceHue = source->oklch().hue;
    // The OKLCH hue of rgbFromHSL's colour for the dominant hue with 0.7 and 0.5, plus the offset;
    // it is not wrapped here, so Hero right's offset of 150 can take it past 360.
    const double targetHue =
        rgbFromHSL(*screenshot->dominantHue, 0.7, 0.5).oklch().hue + *look.hueOffset;
    return look.background.hueRotated(sourceHue, targetHue);
}

TiltSettings resolvedTilt(const TiltSettings& tilt, bool flat) {
    if (flat) return TiltSettings::flat();
    // Flat looks shown in 3D get a gentle angle instead of none.
    if (tilt == TiltSettings::flat()) return {-10, 8, 0.6, standardDistance};
    return tilt;
}

// The first match wins, so an id equivalent to a built-in's resolves to the built-in rather than a
// saved look.
std::optional<std::size_t> positionOf(const std::vector<Look>& looks, std::string_view id) {
    for (std::size_t i = 0; i < looks.size(); ++i) {
        if (platform::canonicallyEqual(looks[i].id, id)) return i;
    }
    return std::nullopt;
}

}  // namespace

bool operator==(const Look& a, const Look& b) {
    return platform::canonicallyEqual(a.id, b.id) && platform::canonicallyEqual(a.name, b.name) &&
           a.derivesBackground == b.derivesBackground && a.padding == b.padding &&
           a.cornerRadius == b.cornerRadius && a.shadow == b.shadow && a.background == b.background &&
           a.tilt == b.tilt && a.focus == b.focus && a.light == b.light && a.inset == b.inset &&
           a.edge == b.edge && a.grain == b.grain && a.glow == b.glow && a.sheen == b.sheen &&
           a.hueOffset == b.hueOffset && a.frame == b.frame;
}

const std::vector<Look>& Look::builtIn() {
    // A function-local static: built on the first call, with thread-safe initialisation, and the
    // returned reference stays valid for every later call.
    static const std::vector<Look> looks = makeBuiltIn();
    return looks;
}

// Besides the bottom-right shade, a second, smaller shade blob sits at the left with its centre
// just below the bottom edge (y 1.02).
Background Look::meshBackground(std::uint32_t highlight, std::uint32_t base, std::uint32_t shade) {
    return Background::mesh(hex(base), {blob(highlight, 0.16, 0.1, 0.72), blob(shade, 0.92, 0.95, 0.72),
                                        blob(shade, 0.02, 1.02, 0.42)});
}

// Reads the store on each call, so a save() shows up at once; the saved looks follow the fourteen
// built-ins.
std::vector<Look> Look::all(MyLooks& store) {
    std::vector<Look> looks = builtIn();
    for (const SavedLook& saved : store.load()) looks.push_back(fromSaved(saved));
    return looks;
}

// An id that no longer exists, such as a deleted saved look's, lands on Plain.
std::size_t Look::index(std::string_view id, MyLooks& store) {
    return positionOf(all(store), id).value_or(0);
}

Look::Start Look::startIndex(const ScreenshotColors& screenshot,
                             std::optional<std::string_view> defaultLook,
                             std::optional<std::string_view> habitLook, MyLooks& store) {
    // Built once so both id lookups and the colour choice search the same list.
    const std::vector<Look> looks = all(store);
    // A default id that no longer names a look falls through to the habit rule instead of opening
    // on Plain.
    if (defaultLook) {
        if (auto position = positionOf(looks, *defaultLook)) return {*position, false};
    }
    // Only this branch reports fromHabit, so the caller can tell a habit choice from the default
    // or the colour rule.
    if (habitLook) {
        if (auto position = positionOf(looks, *habitLook)) return {*position, true};
    }
    // Studio's id is straight.
    const char* byColours = !screenshot.isDark()       ? "straight"
                            : screenshot.dominantHue ? "match"
                                                     : "sky";
    return {positionOf(looks, byColours).value_or(0), false};
}

BeautifySettings Look::settings(const std::optional<ScreenshotColors>& screenshot, FrameStyle frame,
                                bool flat) const {
    BeautifySettings result;
    result.padding = padding;
    result.cornerRadius = cornerRadius;
    result.shadow = shadow;
    result.background = resolvedBackground(*this, screenshot);
    result.tilt = resolvedTilt(tilt, flat);
    // Built-ins never set frame, while every look from fromSaved does, so a saved look keeps the
    // frame it was saved with.
    result.frame = this->frame.value_or(frame);
    result.focus = focus;
    result.light = light;
    result.inset = inset;
    result.edge = edge;
    result.grain = grain;
    result.glow = glow;
    result.sheen = sheen;
    return result;
}

Look Look::fromSaved(const SavedLook& saved) {
    const std::vector<Look>& builtIns = builtIn();
    // A basedOn that matches no built-in takes Plain, index 0, as the base.
    const Look& base = builtIns[positionOf(builtIns, saved.basedOn).value_or(0)];
    const BeautifySettings& s = saved.settings;
    Look look;
    look.id = saved.id;
    look.name = saved.name;
    // Following the look keeps the backdrop reacting to each screenshot as the base does;
    // otherwise the saved backdrop is used unchanged, never derived or hue-turned.
    if (saved.colorFollowsLook) {
        look.derivesBackground = base.derivesBackground;
        look.background = base.background;
        look.hueOffset = base.hueOffset;
    } else {
        look.derivesBackground = false;
        look.background = s.background;
        look.hueOffset = std::nullopt;
    }
    look.padding = s.padding;
    look.cornerRadius = s.cornerRadius;
    look.shadow = s.shadow;
    // The base tilt is taken unresolved; resolvedTilt applies the flat switch later in settings().
    look.tilt = saved.angleFollowsLook ? base.tilt : s.tilt;
    // The focus area is kept per screenshot, never in a look.
    look.focus = FocusSettings::off();
    look.light = s.light;
    look.inset = s.inset;
    look.edge = s.edge;
    look.grain = s.grain;
    look.glow = s.glow;
    look.sheen = s.sheen;
    look.frame = s.frame;
    return look;
}

}  // namespace pelmora
