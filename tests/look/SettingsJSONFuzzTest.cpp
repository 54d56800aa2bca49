/*
 * Fuzzes the settings decoder. Each round copies one of four encoded seed documents and applies
 * one to three random edits to its JSON tree. In one round of three it also damages the dumped
 * text byte-wise, then decodes. A successful decode must round-trip through its own encoded text
 * to an equal value, and every failure must be a platform::JSONDecodingError. All choices come
 * from one seeded std::mt19937, so the same rounds repeat on every run and a failing round number
 * can be reproduced.
 */
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "look/SettingsJSON.h"

namespace pelmora {
namespace {

using nlohmann::json;

// Documents the mutations start from: one per backdrop case, with unusual numbers.
std::vector<json> seedDocuments() {
    const RGBAColor red{1, 0, 0, 1};
    BeautifySettings mesh;
    // This seed's blob centres lie outside 0 to 1, so out-of-range positions are present from the
    // start.
    mesh.background = Background::mesh({0.1, 0.2, 0.3, 1}, {{red, 1.02, -0.1, 0.7}, {red, 0.5, 0.5, 0.3}});
    mesh.frame = FrameStyle::stack;
    mesh.focus.shape = FocusSettings::Shape::circle;
    BeautifySettings solid;
    solid.background = Background::solid(red);
    solid.inset.matchesEdge = true;
    BeautifySettings transparent;
    transparent.background = Background::transparent();
    // A padding of 1e-300 dumps with an exponent, giving replaceANumber a token that contains 'e'
    // and '-'.
    transparent.padding = 1e-300;
    return {encodeJSON(BeautifySettings::standard()), encodeJSON(mesh), encodeJSON(solid),
            encodeJSON(transparent)};
}

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : rng_(seed) {}

    // Reduces one generator output modulo n. For n = 0 it returns 0, so callers must not index an
    // empty container with the result.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : rng_() % n; }

    // Pointers to every node of a (shallow) document, the root included.
    static void collect(const json& node, const json::json_pointer& at,
                        std::vector<json::json_pointer>& out) {
        // The root is pushed first, so the list is never empty and below(nodes.size()) always
        // names a real node.
        out.push_back(at);
        if (node.is_object()) {
            for (const auto& [key, child] : node.items()) collect(child, at / key, out);
        } else if (node.is_array()) {
            for (std::size_t i = 0; i < node.size(); ++i) collect(node[i], at / i, out);
        }
    }

    json randomValue() {
        // Sixteen outcomes: the extreme doubles and the largest uint64, the smallest subnormal,
        // and strings close to real enum names ("Circle" is a wrong-cased shape). It also gives
        // objects shaped like backdrop cases, the last with two case keys.
        switch (below(16)) {
        case 0: return nullptr;
        case 1: return true;
        case 2: return 0;
        case 3: return -1;
        case 4: return 1.7976931348623157e308;
        case 5: return -1.7976931348623157e308;
        case 6: return std::uint64_t(18446744073709551615ULL);
        case 7: return 5e-324;
        case 8: return "";
        case 9: return "window";
        case 10: return "Circle";
        case 11: return json::array();
        case 12: return json::object();
        case 13: return json::array({1, 2});
        case 14: return json{{"solid", json::object()}};
        default: return json{{"transparent", json::object()}, {"mesh", 1}};
        }
    }

    void mutateTree(json& document) {
        std::vector<json::json_pointer> nodes;
        collect(document, json::json_pointer(), nodes);
        // Picks any node, the root included, with equal chance.
        const json::json_pointer at = nodes[below(nodes.size())];
        const bool isRoot = at.empty();
        switch (below(5)) {
        case 0:   // remove the node
            if (!isRoot) {
                json& parent = document[at.parent_pointer()];
                if (parent.is_object()) {
                    parent.erase(at.back());
                } else if (parent.is_array() && !parent.empty()) {
                    // For an array parent a random element is erased, not necessarily the node
                    // that was picked.
                    parent.erase(parent.begin() + std::ptrdiff_t(below(parent.size())));
                }
            }
            break;
        case 1:   // swap its type
            // At the root this replaces the whole document, which then fails the top-level object
            // check unless an object was drawn.
            document[at] = randomValue();
            break;
        case 2:   // rename it
            if (!isRoot && document[at.parent_pointer()].is_object()) {
                json& parent = document[at.parent_pointer()];
                std::string key = at.back();
                // The value is copied out before the erase, which destroys the member.
                json value = parent[key];
                parent.erase(key);
                static const char* renames[] = {"color", "Frame", "gradient", "_1", "note"};
                // Half the time the new key is a near-miss such as "color" for "colour" or
                // "Frame". Otherwise "x" is appended, so a required key goes missing while its
                // value stays.
                key = below(2) ? renames[below(5)] : key + "x";
                parent[key] = std::move(value);
            }
            break;
        case 3:   // add an unknown member
            // Adds one of extra0 to extra2 to objects only, testing that unknown members are
            // ignored.
            if (document[at].is_object()) document[at]["extra" + std::to_string(below(3))] = randomValue();
            break;
        default:   // copy another node over it
            // The explicit copy makes the source its own value before the target is replaced. This
            // matters when the source lies inside the target.
            document[at] = json(document[nodes[below(nodes.size())]]);
            break;
        }
    }

    void mutateText(std::string& text) {
        switch (below(5)) {
        case 0:   // truncate
            // New length is 0 to size inclusive, so the text can become empty.
            text.resize(below(text.size() + 1));
            break;
        case 1: {   // a random byte
            // Includes a byte that is not valid UTF-8 and a NUL. The brace-initialised array has
            // no terminator, so sizeof is exactly the 13 listed bytes.
            static const char bytes[] = {'{', '}', '[', ']', '"', ',', ':', '-', '0', 'e', '\\', '\xff', '\0'};
            if (!text.empty()) text[below(text.size())] = bytes[below(sizeof bytes)];
            break;
        }
        case 2:   // a number too large for a double, or with too many digits
            // 1e999 is beyond the double range and the 39-digit integer is beyond uint64.
            replaceANumber(text, below(2) ? "1e999" : "123456789012345678901234567890123456789");
            break;
        case 3: {   // deep nesting in place of a number
            std::size_t depth = 100 + below(1000);
            // Between 100 and 1099 balanced brackets, testing how deep nesting is handled.
            replaceANumber(text, std::string(depth, '[') + std::string(depth, ']'));
            break;
        }
        default: {   // deep nesting of objects, left unclosed
            std::string deep;
            // Object openers are never closed, so this text can only fail to parse.
            for (std::size_t i = 0, n = 100 + below(1000); i < n; ++i) deep += "{\"a\":";
            replaceANumber(text, deep);
            break;
        }
        }
    }

private:
    // Number starts are found only right after ':', which in compact dump text means a member
    // value; numbers in arrays, after ',', are never chosen. In "padding":0 the start is the 0,
    // and the scan below stops at the first character not in the numeric set.
    void replaceANumber(std::string& text, const std::string& with) {
        std::vector<std::size_t> starts;
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i - 1] == ':' && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-')) {
                starts.push_back(i);
            }
        }
        // Text with no numeric member, for example after the root became a string, is left
        // unchanged.
        if (starts.empty()) return;
        std::size_t start = starts[below(starts.size())], end = start;
        while (end < text.size() && std::string_view("0123456789.eE+-").find(text[end]) != std::string_view::npos) ++end;
        text.replace(start, end - start, with);
    }

    std::mt19937 rng_;
};

// Whatever the text, decoding either gives a composition whose own stored form reads back
// equal, or fails with a decoding error; nothing else escapes and nothing crashes.
TEST(SettingsJSONFuzz, MutatedDocumentsDecodeOrFailCleanly) {
    const std::vector<json> seeds = seedDocuments();
    Mutator mutator(20261214);
    int decodedCount = 0, refusedCount = 0;
    for (int round = 0; round < 2000; ++round) {
        json document = seeds[mutator.below(seeds.size())];
        // One to three tree edits per round.
        for (std::size_t i = 0, n = 1 + mutator.below(3); i < n; ++i) mutator.mutateTree(document);
        std::string text = document.dump();
        if (mutator.below(3) == 0) mutator.mutateText(text);

        try {
            const BeautifySettings settings = decodeBeautifySettings(text);
            ++decodedCount;
            // The decoded value's own encoding must read back equal; ASSERT stops the test at the
            // first round that differs.
            const std::string again = encodedJSONText(settings);
            ASSERT_EQ(decodeBeautifySettings(again), settings) << "round " << round << ": " << again;
        } catch (const platform::JSONDecodingError&) {
            ++refusedCount;
        } catch (const std::exception& e) {
            FAIL() << "round " << round << " threw " << e.what() << " for " << text.substr(0, 300);
        }
    }
    // Both outcomes must be exercised, or the loop proves nothing.
    EXPECT_GT(decodedCount, 150);
    // These floors over 2000 fixed-seed rounds confirm both the accept and refuse paths ran often.
    EXPECT_GT(refusedCount, 600);
}

}  // namespace
}  // namespace pelmora
