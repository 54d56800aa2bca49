/*
 * Tests the JSON helpers under the store. JSONReader walks a parsed document through typed
 * accessors that throw JSONDecodingError with a kind and the dotted path reached so far;
 * parsedJSON refuses text that is not strict JSON; parsing and requireFiniteNumbers must cope with
 * very deep nesting; compactJSONText refuses non-finite numbers and non-UTF-8 text, naming the
 * path of the offending value.
 */
#include "platform/store/JSONCoding.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

using nlohmann::json;
using Kind = JSONDecodingError::Kind;

// Returns the kind of the decoding error body throws; if none is thrown it records a failure and
// returns dataCorrupted so the caller's comparison still has a value.
Kind kindOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const JSONDecodingError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no decoding error";
    return Kind::dataCorrupted;
}

TEST(JSONCoding, ReaderChecksTypesAndTracksThePath) {
    const json document = json::parse(R"({"a": {"list": [1, 2.5, {"name": "x"}], "flag": true, "gone": null}})");
    JSONReader root(document);
    JSONReader list = root.member("a").member("list");
    // Member names join with dots and array indices appear in brackets, as in a.list[2].name.
    EXPECT_EQ(list.codingPath(), "a.list");
    auto elements = list.elements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].number(), 1.0);     // an integer token reads as a double
    EXPECT_EQ(elements[1].number(), 2.5);
    EXPECT_EQ(elements[2].member("name").string(), "x");
    EXPECT_EQ(elements[2].member("name").codingPath(), "a.list[2].name");
    EXPECT_TRUE(root.member("a").member("flag").boolean());
    // A member holding null is present for hasMember but empty for optionalMember, and member on
    // it throws valueNotFound rather than keyNotFound.
    EXPECT_FALSE(root.member("a").optionalMember("gone"));
    EXPECT_FALSE(root.member("a").optionalMember("absent"));
    EXPECT_TRUE(root.member("a").hasMember("gone"));

    EXPECT_EQ(kindOf([&] { root.member("a").member("absent"); }), Kind::keyNotFound);
    EXPECT_EQ(kindOf([&] { root.member("a").member("gone"); }), Kind::valueNotFound);
    EXPECT_EQ(kindOf([&] { root.member("a").member("flag").number(); }), Kind::typeMismatch);
    EXPECT_EQ(kindOf([&] { elements[0].boolean(); }), Kind::typeMismatch);
    EXPECT_EQ(kindOf([&] { elements[0].string(); }), Kind::typeMismatch);
    EXPECT_EQ(kindOf([&] { elements[0].elements(); }), Kind::typeMismatch);
    // Asking an array for a member is a type mismatch, for optionalMember too.
    EXPECT_EQ(kindOf([&] { list.member("x"); }), Kind::typeMismatch);
    EXPECT_EQ(kindOf([&] { list.optionalMember("x"); }), Kind::typeMismatch);

    try {
        root.member("a").member("list").elements()[2].member("missing");
    } catch (const JSONDecodingError& e) {
        // The path stops at the object searched; the missing key is named in the description
        // instead.
        EXPECT_EQ(e.codingPath(), "a.list[2]");
        EXPECT_EQ(e.description(), "No value associated with key \"missing\".");
    }
}

TEST(JSONCoding, ParsingRefusesWhatIsNotJSON) {
    // "1e400" overflows a double and is refused like NaN and single quotes.
    for (std::string text : {"", "{", "[1,]", "{\"a\":1}x", "1e400", "NaN", "'a'"}) {
        EXPECT_EQ(kindOf([&] { parsedJSON(text); }), Kind::dataCorrupted) << text;
    }
    EXPECT_EQ(parsedJSON("[1, 2]").size(), 2u);
}

TEST(JSONCoding, DeepNestingNeitherCrashesParsingNorTheFiniteCheck) {
    // 100000 nested arrays; both parsing and the finite check must return normally.
    const std::size_t depth = 100000;
    json deep = parsedJSON(std::string(depth, '[') + std::string(depth, ']'));
    EXPECT_NO_THROW(requireFiniteNumbers(deep));
}

TEST(JSONCoding, EncodingRefusesNonFiniteNumbersAndBadText) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    json value = {{"a", {{"b", json::array({1.0, inf})}}}, {"c", 2}};
    json nested = json::array({json::object({{"", -inf}})});
    try {
        compactJSONText(value);
        ADD_FAILURE() << "encoded an infinity";
    } catch (const JSONEncodingError& e) {
        // The infinity sits at index 1 of the array under a.b.
        EXPECT_EQ(e.codingPath(), "a.b[1]");
    }
    try {
        compactJSONText(nested);
        ADD_FAILURE() << "encoded an infinity";
    } catch (const JSONEncodingError& e) {
        // An empty member name leaves the path ending in a bare dot.
        EXPECT_EQ(e.codingPath(), "[0].");   // the member with the empty name
    }
    EXPECT_THROW(compactJSONText(json(std::nan(""))), JSONEncodingError);
    // A lone 0xFF byte is never valid UTF-8.
    EXPECT_THROW(compactJSONText(json("\xff")), JSONEncodingError);
    // Compact output carries no spaces between tokens.
    EXPECT_EQ(compactJSONText(json{{"a", 0.1}, {"b", json::array({true, nullptr})}}),
              R"({"a":0.1,"b":[true,null]})");
}

}  // namespace
}  // namespace pelmora::platform
