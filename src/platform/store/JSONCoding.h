#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelmora::platform {

// Why a JSON document could not be read into a value, and where: the coding path names the
// failing member from the document's root, as in "background.mesh.blobs[2].colour".
class JSONDecodingError : public std::runtime_error {
public:
    enum class Kind {
        keyNotFound,     // a required member is missing
        valueNotFound,   // a required member is null
        typeMismatch,    // a member has the wrong JSON type or shape
        dataCorrupted,   // not JSON, an unknown enumeration string, a number out of range
    };

    JSONDecodingError(Kind kind, std::string codingPath, std::string description);

    Kind kind() const { return kind_; }
    const std::string& codingPath() const { return codingPath_; }
    const std::string& description() const { return description_; }

private:
    Kind kind_;
    std::string codingPath_;
    std::string description_;
};

// Why a value has no JSON form: a number that is not finite (JSON cannot hold it, and
// writing null would make the document unreadable later) or a string that is not UTF-8.
class JSONEncodingError : public std::runtime_error {
public:
    JSONEncodingError(std::string codingPath, std::string description);

    const std::string& codingPath() const { return codingPath_; }
    const std::string& description() const { return description_; }

private:
    std::string codingPath_;
    std::string description_;
};

// One value of a parsed document together with its coding path. Every accessor checks the
// JSON type first and throws JSONDecodingError, so a decoder built on it fails cleanly on
// any input.
class JSONReader {
public:
    explicit JSONReader(const nlohmann::json& value, std::string codingPath = {});

    const nlohmann::json& value() const { return *value_; }
    const std::string& codingPath() const { return codingPath_; }

    // The value must be an object.
    void requireObject() const;
    // Whether the object has a member of that name (null counts as present).
    bool hasMember(std::string_view key) const;
    // The names of the object's members.
    std::vector<std::string> memberNames() const;
    // A required member: missing is keyNotFound, null is valueNotFound.
    JSONReader member(std::string_view key) const;
    // A member that may be missing; null counts as missing.
    std::optional<JSONReader> optionalMember(std::string_view key) const;

    // A number token, integer or not, as a double; it must be finite.
    double number() const;
    bool boolean() const;
    std::string string() const;
    // The elements of an array, each with its index in the path.
    std::vector<JSONReader> elements() const;

    [[noreturn]] void fail(JSONDecodingError::Kind kind, std::string description) const;

private:
    [[noreturn]] void typeMismatch(std::string_view expected) const;
    std::string pathTo(std::string_view key) const;

    const nlohmann::json* value_;
    std::string codingPath_;
};

// The document in text, parsed with a standard decoder; text that is not JSON is a
// dataCorrupted error at the root.
nlohmann::json parsedJSON(std::string_view text);

// Throws JSONEncodingError, naming its path, at a number that is not finite.
void requireFiniteNumbers(const nlohmann::json& value);

// Compact JSON text of a value, refusing what JSON cannot hold instead of writing null.
std::string compactJSONText(const nlohmann::json& value);

}  // namespace pelmora::platform
