/*
 * Checks the fixed table of background presets: its size and distinct ids, chosen rows read back
 * field by field, rules tying each row's id suffix to its family, group and lightness, the single
 * other angle and single solid row, the featured subsets, the group order and lookup by id. Every
 * test reads the object returned by all(), which one test shows is the same object on each call,
 * so the tests do not depend on the order they run in.
 */
#include "look/BackgroundPreset.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pelmora {
namespace {

using Family = BackgroundPreset::Family;

// Turns 0–255 channel values into the fractions the table stores, with opaque alpha; for example
// 37 becomes 37 / 255 ≈ 0.145 and 255 becomes exactly 1.
RGBAColor bytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0, 1}; }

// Keeps table order, so the order-sensitive comparisons below can work on plain id strings.
std::vector<std::string> idsOf(const std::vector<BackgroundPreset>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.id);
    return ids;
}

// The size test comes first so compare is never handed a start position past the end of a shorter
// text; an empty suffix matches any text.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(BackgroundPreset, AllHasFiftyFourDistinctRowsWithTheSpecialRowsFirst) {
    const auto& all = BackgroundPreset::all();
    ASSERT_EQ(all.size(), 54u);
    const auto ids = idsOf(all);
    // A set drops duplicates, so a size that is still 54 shows that every id appears once.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 54u);

    // The two special rows differ only in their payload: "none" carries a transparent background,
    // while "match" carries no background at all.
    EXPECT_EQ(all[0], (BackgroundPreset{"none", "None", Family::basic, "", Background::transparent()}));
    EXPECT_EQ(all[1], (BackgroundPreset{"match", "Match", Family::basic, "", std::nullopt}));
    // Comparing addresses shows that all() hands back one static table rather than building a new
    // copy on each call.
    EXPECT_EQ(&all, &BackgroundPreset::all());
}

TEST(BackgroundPreset, RowsReadAsTheTableGivesThem) {
    // The first and last rows of the colour groups and the rows that break the pattern.
    struct Case { std::size_t index; BackgroundPreset row; };
    // The indices are fixed table positions, so inserting or reordering rows ahead of one of them
    // makes that case fail even when the row itself is unchanged.
    const Case cases[] = {
        {2, {"slate-deep", "Slate Deep", Family::dark, "Slate",
             Background::linearGradient(bytes(37, 39, 45), bytes(62, 63, 70), 135)}},
        {6, {"slate-light", "Slate", Family::light, "Slate",
             Background::linearGradient(bytes(217, 219, 221), bytes(193, 193, 195), 135)}},
        {21, {"reef", "Reef", Family::dark, "Reef",
              Background::linearGradient(bytes(34, 88, 81), bytes(55, 119, 129), 135)}},
        {48, {"clay-muted", "Clay Muted", Family::light, "Clay",
              Background::linearGradient(bytes(217, 196, 191), bytes(195, 162, 164), 135)}},
        {49, {"deep", "Deep", Family::dark, "Tide",
              Background::linearGradient(bytes(15, 32, 39), bytes(44, 83, 100), 160)}},
        {50, {"ink", "Ink", Family::dark, "Slate", Background::solid(bytes(17, 17, 20))}},
        {53, {"bloom", "Bloom", Family::vivid, "Vivid",
              Background::linearGradient(bytes(192, 69, 156), bytes(138, 47, 158), 135)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackgroundPreset::all()[c.index], c.row) << c.row.id;
    }
}

// Catches rows transcribed into the wrong family or group: the id's suffix names the row's
// place in its group, and the light rows are all lighter than the dark ones.
TEST(BackgroundPreset, FamiliesAgreeWithIdsAndLightness) {
    // Luminance lies in 0..1, so starting at the opposite ends lets the first dark row and the
    // first light row replace these values.
    double lightestDark = 0;
    double darkestLight = 1;
    for (const auto& row : BackgroundPreset::all()) {
        // Basic rows are skipped because "match" has no background to measure.
        if (row.family == Family::basic) continue;
        // ASSERT rather than EXPECT, because the luminance step further down dereferences the
        // background and would crash on an empty one.
        ASSERT_TRUE(row.background) << row.id;
        if (row.family == Family::vivid) {
            EXPECT_EQ(row.group, "Vivid") << row.id;
            continue;
        }
        const bool lightId = endsWith(row.id, "-pale") || endsWith(row.id, "-light") ||
                             endsWith(row.id, "-muted");
        EXPECT_EQ(row.family, lightId ? Family::light : Family::dark) << row.id;
        // With no dash, find returns npos and substr keeps the whole id, so "reef" gives the stem
        // "reef" and "clay-muted" gives "clay".
        const std::string stem = row.id.substr(0, row.id.find('-'));
        // These two are exempt because their group is not their stem: "deep" belongs to Tide and
        // "ink" to Slate.
        if (row.id != "deep" && row.id != "ink") {
            // Capitalises the stem's first letter, so "clay" must sit in group "Clay"; this only
            // works for ids that start with a lowercase ASCII letter.
            EXPECT_EQ(row.group, std::string(1, char(stem[0] - 'a' + 'A')) + stem.substr(1)) << row.id;
        }
        // A "-light" row is shown under its bare group name; for example "slate-light" is named
        // "Slate".
        if (endsWith(row.id, "-light")) {
            EXPECT_EQ(row.name, row.group) << row.id;
        }

        // The representative colour is dereferenced without a check, so every non-basic preset
        // must have one.
        const double luminance = row.background->representativeColor()->relativeLuminance();
        if (row.family == Family::dark) {
            lightestDark = std::max(lightestDark, luminance);
        } else {
            darkestLight = std::min(darkestLight, luminance);
        }
    }
    // A strict less-than means no dark row may be as light as the darkest light row.
    EXPECT_LT(lightestDark, darkestLight);
}

TEST(BackgroundPreset, OnlyDeepHasAnotherAngleAndOnlyInkIsSolid) {
    std::vector<std::string> otherAngle, solid;
    for (const auto& row : BackgroundPreset::all()) {
        if (!row.background) continue;
        // The initializer scopes g to this if; a solid row gives no gradient and so is never
        // counted as an angled one.
        if (auto g = row.background->asLinearGradient(); g && g->angle != 135) otherAngle.push_back(row.id);
        if (row.background->asSolid()) solid.push_back(row.id);
    }
    EXPECT_EQ(otherAngle, std::vector<std::string>{"deep"});
    EXPECT_EQ(solid, std::vector<std::string>{"ink"});
}

TEST(BackgroundPreset, FeaturedListsPickRowsByIdInOrder) {
    const auto& featured = BackgroundPreset::featured();
    EXPECT_EQ(idsOf(featured),
              (std::vector<std::string>{"none", "match", "slate", "indigo", "tide", "deep", "violet",
                                        "plum", "clay", "ink", "slate-pale", "indigo-pale",
                                        "tide-pale", "reef-pale", "electric", "bloom"}));
    ASSERT_EQ(featured.size(), 16u);
    // Featured rows are compared by value with the table's row, not by address.
    EXPECT_EQ(featured[5], *BackgroundPreset::withId("deep"));

    // The compact list keeps the same relative order as the full featured list.
    EXPECT_EQ(idsOf(BackgroundPreset::featuredCompact()),
              (std::vector<std::string>{"none", "match", "slate", "indigo", "violet", "ink",
                                        "slate-pale", "indigo-pale", "electric"}));
}

TEST(BackgroundPreset, GroupsInOrderOfFirstAppearance) {
    EXPECT_EQ(BackgroundPreset::groups(),
              (std::vector<std::string>{"Slate", "Indigo", "Tide", "Reef", "Violet", "Plum", "Rose",
                                        "Clay", "Vivid"}));
}

TEST(BackgroundPreset, LookUpById) {
    const BackgroundPreset* slateLight = BackgroundPreset::withId("slate-light");
    ASSERT_NE(slateLight, nullptr);
    EXPECT_EQ(slateLight->name, "Slate");
    EXPECT_EQ(slateLight->family, Family::light);
    EXPECT_EQ(BackgroundPreset::withId("slate")->family, Family::dark);
    // An id that does not exist and the empty id both return nullptr instead of a near match.
    EXPECT_EQ(BackgroundPreset::withId("slate-blue"), nullptr);
    EXPECT_EQ(BackgroundPreset::withId(""), nullptr);
}

}  // namespace
}  // namespace pelmora
