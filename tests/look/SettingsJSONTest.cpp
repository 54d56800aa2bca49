/*
 * Pins the stored JSON form of BeautifySettings and how decoding treats good, partial, malformed
 * and non-JSON input. Encoding goes through encodeJSON (a json value) or encodedJSONText (compact
 * text). Decoding takes text or a platform::JSONReader over a json value. Failures are checked by
 * their error's kind, dotted coding path and, where given, description. Most documents are built
 * by changed, which alters one JSON pointer of the encoded standard composition, so each case
 * differs from a valid document in exactly one place.
 */
#include "look/SettingsJSON.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace pelmora {
namespace {

using nlohmann::json;
using platform::JSONDecodingError;
using platform::JSONEncodingError;
using Kind = JSONDecodingError::Kind;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

BeautifySettings withBackground(const Background& background) {
    BeautifySettings s;
    s.background = background;
    return s;
}

// A composition in which every field differs from the standard one, with awkward numbers.
BeautifySettings unusual() {
    BeautifySettings s;
    s.padding = 0.1;
    s.cornerRadius = 1.0 / 3;
    // 5e-324 is the smallest subnormal double; it must come back from text bit-exact.
    s.shadow = {0.7, 5e-324, -0.2};
    // Channels outside 0 to 1 and a radius of 1e300 check that encoding neither clamps nor loses
    // values.
    s.background = Background::mesh({0.1, 0.2, 0.3, 1},
                                    {{{1.4, -0.2, 0.5, 0.25}, 1.02, -0.1, 0.7},
                                     {{0, 0, 1, 1}, 0.5, 0.5, 1e300}});
    s.tilt = {19, 8, -0.5, 1.7};
    s.frame = FrameStyle::browser;
    s.focus = {0.35, 0.25, 0.75, 0.3, 0.2, FocusSettings::Shape::circle};
    s.light.strength = 0.8;
    s.inset = {0.05, {0.2, 0.4, 0.6, 0.8}, true};
    s.edge.strength = 5;
    s.grain.strength = 0.03;
    // The literal has more digits than a double holds; the test requires the same double after the
    // round trip, not the literal's digits.
    s.glow.strength = 0.123456789012345678;
    s.sheen.strength = -1;
    return s;
}

TEST(SettingsJSON, StandardCompositionHasTheExactStoredForm) {
    const json expected = json::parse(R"({
        "padding": 0, "cornerRadius": 0.12,
        "shadow": {"opacity": 0.45, "blur": 0.05, "offsetY": 0.022},
        "background": {"linearGradient": {
            "from": {"red": 0.48627450980392156, "green": 0.5019607843137255, "blue": 0.5411764705882353, "alpha": 1},
            "to": {"red": 0.3686274509803922, "green": 0.3843137254901961, "blue": 0.4196078431372549, "alpha": 1},
            "angle": 135}},
        "tilt": {"pan": -18, "tilt": 8, "roll": 0, "distance": 2.2},
        "frame": "none",
        "focus": {"strength": 0.6, "x": 0.5, "y": 0.5, "width": 0.5, "height": 0.4, "shape": "rectangle"},
        "light": {"strength": 0},
        "inset": {"width": 0, "colour": {"red": 1, "green": 1, "blue": 1, "alpha": 1}, "matchesEdge": false},
        "edge": {"strength": 0.5}, "grain": {"strength": 0.016}, "glow": {"strength": 0.16},
        "sheen": {"strength": 0}
    })");
    const json actual = encodeJSON(BeautifySettings::standard());
    // Integers and floats of one value count as the same number.
    const json expectedLeaves = expected.flatten();
    EXPECT_EQ(actual.flatten().size(), expectedLeaves.size());
    for (const auto& [pointer, value] : expectedLeaves.items()) {
        const json::json_pointer at(pointer);
        ASSERT_TRUE(actual.contains(at)) << pointer;
        if (value.is_number()) {
            // Numeric leaves compare as doubles, so an encoded 0.0 matches the literal 0 and 135
            // matches 135.0.
            EXPECT_EQ(actual.at(at).get<double>(), value.get<double>()) << pointer;
        } else {
            EXPECT_EQ(actual.at(at), value) << pointer;
        }
    }
}

TEST(SettingsJSON, EncodedTextIsCompact) {
    std::string text = encodedJSONText(BeautifySettings::standard());
    // Compact output has no whitespace at all, even between members.
    EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos);
    EXPECT_NE(text.find("\"colour\":{"), std::string::npos);
    // The stored key is spelled "colour"; "color" never appears.
    EXPECT_EQ(text.find("\"color\""), std::string::npos);
}

TEST(SettingsJSON, EveryBackdropCaseRoundTrips) {
    const RGBAColor red{1, 0, 0, 1};
    // One value per backdrop kind, plus a mesh with no blobs.
    const Background cases[] = {
        Background::standard(),
        Background::solid({0.2, 0.4, 0.6, 0.8}),
        Background::linearGradient(red, {0, 0, 1, 0.5}, -45.5),
        Background::mesh(red, {{{0, 1, 0, 0.5}, 0.1, 0.9, 0.6}, {{0, 0, 1, 1}, 1.02, -0.02, 0.3}}),
        Background::mesh(red, {}),
        Background::transparent(),
    };
    for (const auto& background : cases) {
        BeautifySettings s = withBackground(background);
        EXPECT_EQ(decodeBeautifySettings(encodedJSONText(s)), s) << int(background.kind());
        // Also decodes straight from the in-memory json value through JSONReader, skipping text.
        EXPECT_EQ(decodeBeautifySettings(platform::JSONReader(encodeJSON(s))), s);
    }
}

TEST(SettingsJSON, EveryFieldRoundTripsExactly) {
    const BeautifySettings s = unusual();
    const BeautifySettings back = decodeBeautifySettings(encodedJSONText(s));
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.glow.strength, 0.123456789012345678);
    EXPECT_EQ(back.shadow.blur, 5e-324);
    EXPECT_EQ(decodeBeautifySettings(encodedJSONText(BeautifySettings::standard())),
              BeautifySettings::standard());
    // Each FrameStyle in allFrameStyles must round-trip on its own.
    for (FrameStyle frame : allFrameStyles) {
        BeautifySettings framed;
        framed.frame = frame;
        EXPECT_EQ(decodeBeautifySettings(encodedJSONText(framed)), framed);
    }
}

TEST(SettingsJSON, NonFiniteNumbersHaveNoJSONForm) {
    // path is the expected coding path: dot-separated keys, with [n] for array elements.
    struct Case { const char* path; void (*spoil)(BeautifySettings&); };
    const Case cases[] = {
        {"padding", [](BeautifySettings& s) { s.padding = nan; }},
        {"tilt.distance", [](BeautifySettings& s) { s.tilt.distance = inf; }},
        {"inset.colour.red", [](BeautifySettings& s) { s.inset.color.red = -inf; }},
        {"sheen.strength", [](BeautifySettings& s) { s.sheen.strength = nan; }},
        {"background.mesh.blobs[1].radius", [](BeautifySettings& s) {
             s.background = Background::mesh({0, 0, 0, 1}, {{{1, 1, 1, 1}, 0, 0, 1}, {{1, 1, 1, 1}, 0, 0, nan}});
         }},
        {"background.linearGradient.angle", [](BeautifySettings& s) {
             s.background = Background::linearGradient({0, 0, 0, 1}, {1, 1, 1, 1}, inf);
         }},
    };
    for (const auto& c : cases) {
        BeautifySettings s;
        c.spoil(s);
        try {
            encodeJSON(s);
            ADD_FAILURE() << c.path << " encoded";
        } catch (const JSONEncodingError& e) {
            // The error names the first non-finite field reached, e.g. blobs[1].radius rather than
            // the whole mesh.
            EXPECT_EQ(e.codingPath(), c.path);
        }
        EXPECT_THROW(encodedJSONText(s), JSONEncodingError) << c.path;
    }
}

// The standard document with one change at a JSON pointer: a value, or removal.
json changed(const std::string& pointer, std::optional<json> value) {
    json document = encodeJSON(BeautifySettings::standard());
    json::json_pointer at(pointer);
    if (value) {
        // A value of nullopt erases the key, while a json null keeps the key with null. Decoding
        // treats the two differently.
        document[at] = *value;
    } else {
        // at() throws for a missing parent instead of creating one, so a bad pointer fails loudly.
        document.at(at.parent_pointer()).erase(at.back());
    }
    return document;
}

BeautifySettings decoded(const json& document) {
    return decodeBeautifySettings(platform::JSONReader(document));
}

TEST(SettingsJSON, OnlyDistanceAndMatchesEdgeMayBeMissing) {
    // A missing or null tilt.distance decodes as 2.2, and inset.matchesEdge as false. These are
    // the only two optional fields.
    EXPECT_EQ(decoded(changed("/tilt/distance", std::nullopt)).tilt.distance, 2.2);
    EXPECT_EQ(decoded(changed("/tilt/distance", nullptr)).tilt.distance, 2.2);
    EXPECT_EQ(decoded(changed("/tilt/distance", 3)).tilt.distance, 3);
    EXPECT_FALSE(decoded(changed("/inset/matchesEdge", std::nullopt)).inset.matchesEdge);
    EXPECT_FALSE(decoded(changed("/inset/matchesEdge", nullptr)).inset.matchesEdge);
    EXPECT_TRUE(decoded(changed("/inset/matchesEdge", true)).inset.matchesEdge);

    const json full = encodeJSON(BeautifySettings::standard());
    // Dropping any top-level key fails at the empty root path, with the key quoted in the
    // description.
    for (const auto& [key, value] : full.items()) {
        json document = full;
        document.erase(key);
        try {
            decoded(document);
            ADD_FAILURE() << "decoded without " << key;
        } catch (const JSONDecodingError& e) {
            EXPECT_EQ(e.kind(), Kind::keyNotFound) << key;
            EXPECT_EQ(e.codingPath(), "") << key;
            EXPECT_EQ(e.description(), "No value associated with key \"" + key + "\".");
        }
    }
    // The standard document holds no arrays, so every flattened leaf has an object parent that
    // changed can erase from.
    const json leaves = full.flatten();
    for (const auto& [pointer, value] : leaves.items()) {
        if (pointer == "/tilt/distance" || pointer == "/inset/matchesEdge") continue;
        json document = changed(pointer, std::nullopt);
        try {
            decoded(document);
            ADD_FAILURE() << "decoded without " << pointer;
        } catch (const JSONDecodingError& e) {
            EXPECT_EQ(e.kind(), Kind::keyNotFound) << pointer;
        }
        try {
            decoded(changed(pointer, nullptr));
            ADD_FAILURE() << "decoded with null at " << pointer;
        } catch (const JSONDecodingError& e) {
            EXPECT_EQ(e.kind(), Kind::valueNotFound) << pointer;
        }
    }
}

TEST(SettingsJSON, MalformedDocumentsFailWithTheirError) {
    const json red = {{"red", 1}, {"green", 0}, {"blue", 0}, {"alpha", 1}};
    struct Case { std::string pointer; json value; Kind kind; std::string path; std::string description; };
    // A known string with an unknown value is dataCorrupted, but a value of the wrong JSON type is
    // typeMismatch. A backdrop object must hold exactly one known case key. An empty object or an
    // unknown "gradient" counts zero, and solid plus mesh counts two. The case payloads must use
    // their inner keys ("_0", "colour").
    const Case cases[] = {
        {"/sheen", json::object(), Kind::keyNotFound, "sheen", "No value associated with key \"strength\"."},
        {"/padding", "0.5", Kind::typeMismatch, "padding", ""},
        {"/padding", true, Kind::typeMismatch, "padding", ""},
        {"/padding", json::array({0.5}), Kind::typeMismatch, "padding", ""},
        {"/shadow", 0.45, Kind::typeMismatch, "shadow", ""},
        {"/inset/matchesEdge", 1, Kind::typeMismatch, "inset.matchesEdge", ""},
        {"/inset/colour/alpha", "1", Kind::typeMismatch, "inset.colour.alpha", ""},
        {"/frame", "Window", Kind::dataCorrupted, "frame", ""},
        {"/frame", "", Kind::dataCorrupted, "frame", ""},
        {"/frame", 1, Kind::typeMismatch, "frame", ""},
        {"/focus/shape", "Circle", Kind::dataCorrupted, "focus.shape", ""},
        {"/background", json::object(), Kind::typeMismatch, "background",
         "Invalid number of keys found, expected one."},
        {"/background", {{"gradient", {{"_0", red}}}}, Kind::typeMismatch, "background",
         "Invalid number of keys found, expected one."},
        {"/background", {{"solid", {{"_0", red}}}, {"mesh", {{"base", red}, {"blobs", json::array()}}}},
         Kind::typeMismatch, "background", "Invalid number of keys found, expected one."},
        {"/background", {{"transparent", 3}}, Kind::typeMismatch, "background.transparent", ""},
        {"/background", {{"transparent", json::array()}}, Kind::typeMismatch, "background.transparent", ""},
        {"/background", {{"solid", red}}, Kind::keyNotFound, "background.solid", ""},
        {"/background", json::array(), Kind::typeMismatch, "background", ""},
        {"/background", {{"mesh", {{"base", red}, {"blobs", red}}}}, Kind::typeMismatch,
         "background.mesh.blobs", ""},
        {"/background",
         {{"mesh", {{"base", red}, {"blobs", {{{"color", red}, {"x", 0}, {"y", 0}, {"radius", 1}}}}}}},
         Kind::keyNotFound, "background.mesh.blobs[0]", "No value associated with key \"colour\"."},
        {"/inset", {{"width", 0}, {"color", red}}, Kind::keyNotFound, "inset",
         "No value associated with key \"colour\"."},
        {"", json::array(), Kind::typeMismatch, "", ""},
        {"", "settings", Kind::typeMismatch, "", ""},
    };
    for (const auto& c : cases) {
        // An empty pointer makes the case value the whole document.
        const json document = c.pointer.empty() ? c.value : changed(c.pointer, c.value);
        try {
            decoded(document);
            ADD_FAILURE() << c.pointer << " = " << c.value.dump() << " decoded";
        } catch (const JSONDecodingError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.pointer << " = " << c.value.dump();
            EXPECT_EQ(e.codingPath(), c.path) << c.pointer << " = " << c.value.dump();
            // An empty expected description means only kind and path are checked.
            if (!c.description.empty()) {
                EXPECT_EQ(e.description(), c.description) << c.pointer;
            }
        }
    }
}

TEST(SettingsJSON, LenientWhereTheFormAllows) {
    const json red = {{"red", 1}, {"green", 0}, {"blue", 0}, {"alpha", 1}};
    // Case names are counted; other members of a backdrop object are ignored.
    EXPECT_EQ(decoded(changed("/background", json{{"solid", {{"_0", red}}}, {"note", 1}})).background,
              Background::solid({1, 0, 0, 1}));
    EXPECT_EQ(decoded(changed("/background", json{{"transparent", json::object()}})).background,
              Background::transparent());
    // The contents of the transparent case are not read at all.
    EXPECT_EQ(decoded(changed("/background", json{{"transparent", {{"anything", 1}}}})).background,
              Background::transparent());
    EXPECT_EQ(decoded(changed("/frame", "window")).frame, FrameStyle::window);
    // Unknown members anywhere are ignored.
    json extra = encodeJSON(BeautifySettings::standard());
    extra["version"] = 7;
    extra["tilt"]["yaw"] = "x";
    extra["inset"]["colour"]["hex"] = "#fff";
    EXPECT_EQ(decoded(extra), BeautifySettings::standard());
    // Integer tokens read as numbers; values are not clamped.
    const std::string text = R"({"padding":5,"cornerRadius":0,"shadow":{"opacity":1,"blur":0,"offsetY":-1},
        "background":{"solid":{"_0":{"red":2,"green":0,"blue":0,"alpha":1}}},
        "tilt":{"pan":90,"tilt":0,"roll":0},"frame":"glass",
        "focus":{"strength":1,"x":0,"y":1,"width":3,"height":0,"shape":"circle"},
        "light":{"strength":1},"inset":{"width":1,"colour":{"red":1,"green":1,"blue":1,"alpha":1}},
        "edge":{"strength":0},"grain":{"strength":0},"glow":{"strength":0},"sheen":{"strength":18446744073709551615}})";
    const BeautifySettings s = decodeBeautifySettings(text);
    EXPECT_EQ(s.padding, 5);
    EXPECT_EQ(s.shadow.offsetY, -1);
    EXPECT_EQ(s.background, Background::solid({2, 0, 0, 1}));
    EXPECT_EQ(s.tilt, (TiltSettings{90, 0, 0, 2.2}));
    EXPECT_EQ(s.frame, FrameStyle::glass);
    EXPECT_EQ(s.focus, (FocusSettings{1, 0, 1, 3, 0, FocusSettings::Shape::circle}));
    EXPECT_FALSE(s.inset.matchesEdge);
    // The largest uint64 reads as the nearest double, 2^64, which the literal also rounds to.
    EXPECT_EQ(s.sheen.strength, 18446744073709551615.0);
}

TEST(SettingsJSON, TextThatIsNotJSONIsCorruptData) {
    const std::string good = encodedJSONText(BeautifySettings::standard());
    // Empty text, an open brace, half a document, trailing garbage, an unfinished literal, a
    // number beyond double range, and NaN, which JSON text has no form for.
    const std::string texts[] = {
        "", "{", good.substr(0, good.size() / 2), good + "x", "nul",
        std::string(good).replace(good.find("0.12"), 4, "1e400"),
        std::string(good).replace(good.find("0.12"), 4, "NaN"),
    };
    for (const auto& text : texts) {
        try {
            decodeBeautifySettings(text);
            ADD_FAILURE() << text << " decoded";
        } catch (const JSONDecodingError& e) {
            EXPECT_EQ(e.kind(), Kind::dataCorrupted) << text;
        }
    }
}

TEST(SettingsJSON, NonFiniteNumbersInAValueAreRefusedOnReading) {
    // A document built in memory (not parsed) can hold what JSON text cannot.
    try {
        // An infinity can sit in a json value built in memory. The reader refuses it as corrupt
        // data at the field's path rather than storing it.
        decoded(changed("/glow/strength", inf));
        ADD_FAILURE() << "infinite glow decoded";
    } catch (const JSONDecodingError& e) {
        EXPECT_EQ(e.kind(), Kind::dataCorrupted);
        EXPECT_EQ(e.codingPath(), "glow.strength");
    }
}

}  // namespace
}  // namespace pelmora
