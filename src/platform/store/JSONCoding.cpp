/*
 * Turns parsed JSON into checked reads and checked text. A JSONReader holds a pointer to one node
 * of a parsed document and the coding path from the root. Each accessor checks the JSON type
 * before reading and throws JSONDecodingError with that path on a mismatch. Member and element
 * readers extend their parent's path, so a failure deep in a document names its place. parsedJSON
 * and compactJSONText turn the library's parse and dump exceptions into the two error types.
 * Readers point into the document, so it must outlive them.
 */
#include "platform/store/JSONCoding.h"

#include <cmath>
#include <utility>

namespace pelmora::platform {
namespace {

// Integer, unsigned and floating tokens all read as "a number", matching number(), which accepts
// any of them; binary and discarded values fall to the default.
std::string typeNameOf(const nlohmann::json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return "a number";
    default: return "an unsupported value";
    }
}

// A root member has no leading dot: joined("", "a") is "a", and joined("a", "b") is "a.b". Array
// indices are appended by elements() instead.
std::string joined(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

}  // namespace

// The path appears in what() only when there is one; codingPath and description are also kept
// apart for callers.
JSONDecodingError::JSONDecodingError(Kind kind, std::string codingPath, std::string description)
    : std::runtime_error(description + (codingPath.empty() ? "" : " (at " + codingPath + ")")),
      kind_(kind), codingPath_(std::move(codingPath)), description_(std::move(description)) {}

JSONEncodingError::JSONEncodingError(std::string codingPath, std::string description)
    : std::runtime_error(description + (codingPath.empty() ? "" : " (at " + codingPath + ")")),
      codingPath_(std::move(codingPath)), description_(std::move(description)) {}

JSONReader::JSONReader(const nlohmann::json& value, std::string codingPath)
    : value_(&value), codingPath_(std::move(codingPath)) {}

void JSONReader::fail(JSONDecodingError::Kind kind, std::string description) const {
    throw JSONDecodingError(kind, codingPath_, std::move(description));
}

void JSONReader::typeMismatch(std::string_view expected) const {
    fail(JSONDecodingError::Kind::typeMismatch, "Expected to decode " + std::string(expected) +
                                                    " but found " + typeNameOf(*value_) + " instead.");
}

std::string JSONReader::pathTo(std::string_view key) const { return joined(codingPath_, key); }

void JSONReader::requireObject() const {
    if (!value_->is_object()) typeMismatch("an object");
}

bool JSONReader::hasMember(std::string_view key) const {
    requireObject();
    return value_->find(key) != value_->end();
}

std::vector<std::string> JSONReader::memberNames() const {
    requireObject();
    std::vector<std::string> names;
    for (auto it = value_->begin(); it != value_->end(); ++it) names.push_back(it.key());
    return names;
}

// A missing key is reported at this object's own path, while a null member is reported at the
// member's path. At path "a", a missing "b" gives "a" but a null "b" gives "a.b".
JSONReader JSONReader::member(std::string_view key) const {
    requireObject();
    auto it = value_->find(key);
    if (it == value_->end()) {
        fail(JSONDecodingError::Kind::keyNotFound,
             "No value associated with key \"" + std::string(key) + "\".");
    }
    if (it->is_null()) {
        throw JSONDecodingError(JSONDecodingError::Kind::valueNotFound, pathTo(key),
                                "Expected a value but found null instead.");
    }
    return JSONReader(*it, pathTo(key));
}

// Null is treated the same as absent, so callers never get a reader over null here.
std::optional<JSONReader> JSONReader::optionalMember(std::string_view key) const {
    requireObject();
    auto it = value_->find(key);
    if (it == value_->end() || it->is_null()) return std::nullopt;
    return JSONReader(*it, pathTo(key));
}

// Integer tokens convert to a double as well; any number node whose double form is not finite is
// reported as dataCorrupted at this path.
double JSONReader::number() const {
    if (!value_->is_number()) typeMismatch("a number");
    double x = value_->get<double>();
    if (!std::isfinite(x)) fail(JSONDecodingError::Kind::dataCorrupted, "The number does not fit a double.");
    return x;
}

bool JSONReader::boolean() const {
    if (!value_->is_boolean()) typeMismatch("a boolean");
    return value_->get<bool>();
}

std::string JSONReader::string() const {
    if (!value_->is_string()) typeMismatch("a string");
    return value_->get<std::string>();
}

// Each element's path is the parent's plus "[i]", so the elements of a root array are "[0]", "[1]"
// and so on.
std::vector<JSONReader> JSONReader::elements() const {
    if (!value_->is_array()) typeMismatch("an array");
    std::vector<JSONReader> result;
    result.reserve(value_->size());
    for (std::size_t i = 0; i < value_->size(); ++i) {
        result.emplace_back((*value_)[i], codingPath_ + "[" + std::to_string(i) + "]");
    }
    return result;
}

// Any parse exception becomes a dataCorrupted error with an empty path, and its message keeps the
// library's text.
nlohmann::json parsedJSON(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw JSONDecodingError(JSONDecodingError::Kind::dataCorrupted, "",
                                std::string("The given data was not valid JSON: ") + e.what());
    }
}

void requireFiniteNumbers(const nlohmann::json& value) {
    // A depth-first walk with an explicit stack, since the value may be nested deeply; each
    // visited node keeps only a link to its parent, and a path is spelt out only on failure.
    struct Node {
        const nlohmann::json* value;
        std::ptrdiff_t parent;
        bool isElement;
        std::string key;          // member name of an object's member
        std::size_t index;        // index of an array's element
    };
    // Node 0 is the root, with parent -1. The nodes vector only grows, so indices kept in pending
    // and parent stay valid when it reallocates, which pointers into it would not.
    std::vector<Node> nodes{{&value, -1, false, {}, 0}};
    std::vector<std::size_t> pending{0};
    // Follows parent links up to the root and then reverses the segments; the root adds none. For
    // array element 2 of root member "a", the segments "[2]" and ".a" become ".a[2]", and then
    // "a[2]".
    auto pathOf = [&nodes](std::size_t at) {
        std::vector<std::string> parts;
        for (auto i = std::ptrdiff_t(at); nodes[std::size_t(i)].parent >= 0; i = nodes[std::size_t(i)].parent) {
            const Node& n = nodes[std::size_t(i)];
            parts.push_back(n.isElement ? "[" + std::to_string(n.index) + "]"
                                        : std::string(1, '.') + n.key);
        }
        std::string path;
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += *it;
        if (!path.empty() && path[0] == '.') path.erase(0, 1);
        return path;
    };
    while (!pending.empty()) {
        std::size_t at = pending.back();
        pending.pop_back();
        const nlohmann::json* item = nodes[at].value;
        // Only floating nodes can be non-finite; integer and unsigned numbers, strings and
        // booleans are passed over.
        if (item->is_number_float()) {
            double x = item->get<double>();
            if (!std::isfinite(x)) {
                throw JSONEncodingError(pathOf(at), std::string("Unable to encode ") +
                                                        (std::isnan(x) ? "NaN" : "an infinite number") +
                                                        " in JSON.");
            }
        } else if (item->is_object()) {
            // Children are pushed in order and popped from the back, so siblings are visited last
            // first. The non-finite number reported is the first one found, not necessarily the
            // first in document order.
            for (auto it = item->begin(); it != item->end(); ++it) {
                nodes.push_back({&it.value(), std::ptrdiff_t(at), false, it.key(), 0});
                pending.push_back(nodes.size() - 1);
            }
        } else if (item->is_array()) {
            for (std::size_t i = 0; i < item->size(); ++i) {
                nodes.push_back({&(*item)[i], std::ptrdiff_t(at), true, {}, i});
                pending.push_back(nodes.size() - 1);
            }
        }
    }
}

// The finite check runs first because dump writes null for NaN or infinity. The catch maps dump
// errors, such as a string that is not UTF-8, to an encoding error at the root.
std::string compactJSONText(const nlohmann::json& value) {
    requireFiniteNumbers(value);
    try {
        return value.dump();
    } catch (const nlohmann::json::exception& e) {
        throw JSONEncodingError("", std::string("Unable to encode the value as JSON: ") + e.what());
    }
}

}  // namespace pelmora::platform
