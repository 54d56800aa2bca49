/*
 * Supplies the fixed angle presets, their one-line descriptions and preset equality. all() builds
 * its list once as a function-local static and hands out a reference that stays valid for the rest
 * of the process. blurb() looks the preset's id up in a separate constant table, so a preset built
 * elsewhere with one of the known ids still gets that id's text.
 */
#include "look/AnglePreset.h"

#include <string_view>

#include "platform/text/Text.h"

namespace pelmora {

const std::vector<AnglePreset>& AnglePreset::all() {
    // Built on the first call only; every later call returns this same vector.
    static const std::vector<AnglePreset> presets{
        {"flat", "Flat", TiltSettings::flat()},
        {"quarter", "Three-quarter", {19, 8, 0, 1.7}},
        {"lean-back", "Lean back", {0, -8, 0, 1.85}},
        {"close", "Close turn", {-11.5, -8, -0.5, 1.4}},
        {"gentle", "Gentle turn", {13, -9, 0, 2.45}},
        {"spun", "Soft left", {-8.5, 0, 1, 2.2}},
    };
    return presets;
}

std::string AnglePreset::blurb() const {
    struct Blurb { std::string_view id, text; };
    static constexpr Blurb blurbs[] = {
        {"flat", "No angle. For docs, bug reports and changelogs."},
        {"quarter", "Turned and tipped toward you \u2014 the classic product angle."},
        {"lean-back", "Facing you, top tipped away. A landing-page hero."},
        {"close", "A close camera, so a small turn has real depth."},
        {"gentle", "Turned and leaned back, softly. Reads at any size."},
        {"spun", "A small turn to the left. Quiet, for a social post."},
    };
    // A linear scan over six entries that matches on id alone, so name and tilt play no part; an
    // unknown id falls through to the shown name.
    for (const Blurb& b : blurbs) {
        if (b.id == id) return std::string(b.text);
    }
    return name;
}

// Canonical comparison lets the same text written with different code point sequences count as
// equal.
bool operator==(const AnglePreset& a, const AnglePreset& b) {
    return platform::canonicallyEqual(a.id, b.id) && platform::canonicallyEqual(a.name, b.name) &&
           a.tilt == b.tilt;
}

}  // namespace pelmora
