/*
 * Builds the backdrop preset catalogue from a constant table and serves fixed sub-lists of it.
 * makeAll() turns each table row into a BackgroundPreset, placed after the two special rows. all()
 * caches that result once. featured(), featuredCompact() and groups() are each derived from all()
 * on their own first call, and the two featured lists go through withId(), so they contain only
 * ids that all() really has.
 */
#include "look/BackgroundPreset.h"

#include <set>

namespace pelmora {
namespace {

using Family = BackgroundPreset::Family;

// One row as written in the table: colours as bytes, a gradient unless marked solid.
struct Row {
    const char* id;
    const char* name;
    Family family;
    const char* group;
    // Channel bytes, 0 to 255, for the gradient's first and second stops; a solid row reads only
    // from.
    int from[3];
    int to[3];
    // 135 degrees unless the row gives its own angle, as "deep" does with 160.
    double angle = 135;
    // When true, the row becomes a single colour taken from from, and to and angle are ignored.
    bool solid = false;
};

// Takes the table's three-element arrays and divides by 255 to reach the 0–1 range; alpha is
// always 1.
RGBAColor fromBytes(const int (&rgb)[3]) {
    return {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, 1};
}

// The colour groups run deep, base, soft, pale, light, muted (Reef has no soft row); the
// light row ending in "-light" carries the bare group name. "deep" and "ink" belong to
// Tide and Slate but stand after the groups.
constexpr Row rows[] = {
    {"slate-deep", "Slate Deep", Family::dark, "Slate", {37, 39, 45}, {62, 63, 70}},
    {"slate", "Slate", Family::dark, "Slate", {55, 59, 67}, {86, 87, 97}},
    {"slate-soft", "Slate Soft", Family::dark, "Slate", {73, 79, 90}, {105, 106, 119}},
    {"slate-pale", "Slate Pale", Family::light, "Slate", {233, 234, 236}, {213, 213, 215}},
    {"slate-light", "Slate", Family::light, "Slate", {217, 219, 221}, {193, 193, 195}},
    {"slate-muted", "Slate Muted", Family::light, "Slate", {201, 203, 207}, {177, 177, 180}},
    {"indigo-deep", "Indigo Deep", Family::dark, "Indigo", {24, 36, 58}, {41, 46, 91}},
    {"indigo", "Indigo", Family::dark, "Indigo", {35, 54, 87}, {57, 64, 127}},
    {"indigo-soft", "Indigo Soft", Family::dark, "Indigo", {47, 72, 116}, {70, 78, 155}},
    {"indigo-pale", "Indigo Pale", Family::light, "Indigo", {228, 233, 241}, {204, 206, 225}},
    {"indigo-light", "Indigo", Family::light, "Indigo", {209, 216, 230}, {178, 181, 210}},
    {"indigo-muted", "Indigo Muted", Family::light, "Indigo", {189, 200, 219}, {159, 163, 198}},
    {"tide-deep", "Tide Deep", Family::dark, "Tide", {22, 50, 60}, {38, 64, 94}},
    {"tide", "Tide", Family::dark, "Tide", {33, 74, 89}, {53, 89, 130}},
    {"tide-soft", "Tide Soft", Family::dark, "Tide", {44, 99, 119}, {65, 109, 159}},
    {"tide-pale", "Tide Pale", Family::light, "Tide", {228, 238, 242}, {202, 213, 226}},
    {"tide-light", "Tide", Family::light, "Tide", {207, 225, 231}, {175, 193, 212}},
    {"tide-muted", "Tide Muted", Family::light, "Tide", {187, 212, 221}, {156, 177, 201}},
    {"reef-deep", "Reef Deep", Family::dark, "Reef", {23, 59, 54}, {40, 86, 93}},
    {"reef", "Reef", Family::dark, "Reef", {34, 88, 81}, {55, 119, 129}},
    {"reef-pale", "Reef Pale", Family::light, "Reef", {228, 241, 239}, {203, 223, 226}},
    {"reef-light", "Reef", Family::light, "Reef", {208, 231, 228}, {177, 206, 211}},
    {"reef-muted", "Reef Muted", Family::light, "Reef", {188, 220, 216}, {157, 194, 200}},
    {"violet-deep", "Violet Deep", Family::dark, "Violet", {35, 26, 55}, {69, 45, 88}},
    {"violet", "Violet", Family::dark, "Violet", {52, 39, 83}, {96, 62, 121}},
    {"violet-soft", "Violet Soft", Family::dark, "Violet", {70, 52, 111}, {117, 76, 148}},
    {"violet-pale", "Violet Pale", Family::light, "Violet", {233, 230, 239}, {215, 206, 222}},
    {"violet-light", "Violet", Family::light, "Violet", {216, 211, 228}, {195, 182, 206}},
    {"violet-muted", "Violet Muted", Family::light, "Violet", {199, 192, 216}, {181, 163, 194}},
    {"plum-deep", "Plum Deep", Family::dark, "Plum", {55, 27, 45}, {86, 46, 62}},
    {"plum", "Plum", Family::dark, "Plum", {82, 40, 68}, {119, 64, 86}},
    {"plum-soft", "Plum Soft", Family::dark, "Plum", {109, 54, 91}, {146, 79, 105}},
    {"plum-pale", "Plum Pale", Family::light, "Plum", {239, 230, 236}, {222, 207, 213}},
    {"plum-light", "Plum", Family::light, "Plum", {227, 211, 222}, {205, 183, 192}},
    {"plum-muted", "Plum Muted", Family::light, "Plum", {215, 193, 208}, {192, 165, 176}},
    {"rose-deep", "Rose Deep", Family::dark, "Rose", {55, 26, 30}, {88, 45, 62}},
    {"rose", "Rose", Family::dark, "Rose", {83, 39, 45}, {121, 62, 86}},
    {"rose-soft", "Rose Soft", Family::dark, "Rose", {111, 52, 60}, {148, 76, 105}},
    {"rose-pale", "Rose Pale", Family::light, "Rose", {239, 230, 231}, {222, 206, 213}},
    {"rose-light", "Rose", Family::light, "Rose", {228, 211, 213}, {206, 182, 191}},
    {"rose-muted", "Rose Muted", Family::light, "Rose", {216, 192, 195}, {194, 163, 175}},
    {"clay-deep", "Clay Deep", Family::dark, "Clay", {56, 31, 25}, {89, 44, 47}},
    {"clay", "Clay", Family::dark, "Clay", {84, 47, 38}, {123, 61, 65}},
    {"clay-soft", "Clay Soft", Family::dark, "Clay", {113, 63, 51}, {150, 74, 79}},
    {"clay-pale", "Clay Pale", Family::light, "Clay", {240, 231, 229}, {223, 205, 206}},
    {"clay-light", "Clay", Family::light, "Clay", {229, 214, 210}, {207, 180, 182}},
    {"clay-muted", "Clay Muted", Family::light, "Clay", {217, 196, 191}, {195, 162, 164}},
    {"deep", "Deep", Family::dark, "Tide", {15, 32, 39}, {44, 83, 100}, 160},
    {"ink", "Ink", Family::dark, "Slate", {17, 17, 20}, {17, 17, 20}, 135, true},
    {"electric", "Electric", Family::vivid, "Vivid", {37, 126, 228}, {47, 32, 182}},
    {"lagoon", "Lagoon", Family::vivid, "Vivid", {28, 143, 147}, {23, 96, 127}},
    {"bloom", "Bloom", Family::vivid, "Vivid", {192, 69, 156}, {138, 47, 158}},
};

// Order matters here: withId() returns the first match and groups() follows first appearance, so
// the order of this list sets both.
std::vector<BackgroundPreset> makeAll() {
    std::vector<BackgroundPreset> result;
    // "none" carries an explicit transparent backdrop, while "match" carries none. Both are basic
    // and have an empty group, so groups() skips them.
    result.push_back({"none", "None", Family::basic, "", Background::transparent()});
    result.push_back({"match", "Match", Family::basic, "", std::nullopt});
    for (const Row& row : rows) {
        Background background =
            row.solid ? Background::solid(fromBytes(row.from))
                      : Background::linearGradient(fromBytes(row.from), fromBytes(row.to), row.angle);
        // The row's C strings for id, name and group are copied into std::string members here.
        result.push_back({row.id, row.name, row.family, row.group, background});
    }
    return result;
}

// Ids that no row has are skipped.
std::vector<BackgroundPreset> rowsWithIds(std::initializer_list<std::string_view> ids) {
    std::vector<BackgroundPreset> result;
    for (std::string_view id : ids) {
        if (const BackgroundPreset* row = BackgroundPreset::withId(id)) result.push_back(*row);
    }
    return result;
}

}  // namespace

const std::vector<BackgroundPreset>& BackgroundPreset::all() {
    // Function-local static: built on the first call, then only read.
    static const std::vector<BackgroundPreset> value = makeAll();
    return value;
}

const std::vector<BackgroundPreset>& BackgroundPreset::featured() {
    // Sixteen ids, each present in the table, so this list has sixteen rows with "none" at index 0
    // and "match" at index 1. Reordering or removing an id changes what each preset index refers
    // to.
    static const std::vector<BackgroundPreset> value = rowsWithIds(
        {"none", "match", "slate", "indigo", "tide", "deep", "violet", "plum", "clay", "ink",
         "slate-pale", "indigo-pale", "tide-pale", "reef-pale", "electric", "bloom"});
    return value;
}

const std::vector<BackgroundPreset>& BackgroundPreset::featuredCompact() {
    // Nine ids in the same relative order as featured(). Positions differ between the two lists;
    // for example, "violet" is at index 4 here and at index 6 in featured().
    static const std::vector<BackgroundPreset> value = rowsWithIds(
        {"none", "match", "slate", "indigo", "violet", "ink", "slate-pale", "indigo-pale",
         "electric"});
    return value;
}

const std::vector<std::string>& BackgroundPreset::groups() {
    // seen stops repeats while result keeps the order of first appearance. "deep" (Tide) and "ink"
    // (Slate) name groups already seen, so they add nothing. The list comes out as Slate, Indigo,
    // Tide, Reef, Violet, Plum, Rose, Clay, Vivid.
    static const std::vector<std::string> value = [] {
        std::vector<std::string> result;
        std::set<std::string> seen;
        for (const BackgroundPreset& row : all()) {
            // The empty check drops "none" and "match"; insert().second is true only the first
            // time a group name is met.
            if (!row.group.empty() && seen.insert(row.group).second) result.push_back(row.group);
        }
        return result;
    }();
    return value;
}

const BackgroundPreset* BackgroundPreset::withId(std::string_view id) {
    // Linear scan over all(). The returned pointer refers into the cached static vector, so it
    // stays valid for the rest of the process.
    for (const BackgroundPreset& row : all()) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

}  // namespace pelmora
