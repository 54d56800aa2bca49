/*
 * Reads and writes a composition as JSON. encodeJSON builds one object with a nested object for
 * each part, and decodeBeautifySettings reads the same keys back through JSONReader, one member at
 * a time. The anonymous helpers encode colours, mesh blobs and backdrops and decode every part, so
 * renaming a key on one side means renaming it on the other. The text overloads only add compact
 * serialisation and parsing around the object forms.
 */
#include "look/SettingsJSON.h"

#include <array>
#include <vector>

namespace pelmora {
namespace {

using nlohmann::json;
using platform::JSONDecodingError;
using platform::JSONReader;

json encode(const RGBAColor& c) {
    return {{"red", c.red}, {"green", c.green}, {"blue", c.blue}, {"alpha", c.alpha}};
}

json encode(const MeshBlob& b) {
    return {{"colour", encode(b.color)}, {"x", b.x}, {"y", b.y}, {"radius", b.radius}};
}

json encode(const Background& background) {
    struct Visitor {
        json operator()(const Background::Solid& s) const {
            // A solid colour sits under the key "_0" inside the "solid" object, and
            // decodeBackground reads that same key.
            return {{"solid", {{"_0", encode(s.color)}}}};
        }
        json operator()(const Background::LinearGradient& g) const {
            return {{"linearGradient",
                     {{"from", encode(g.from)}, {"to", encode(g.to)}, {"angle", g.angle}}}};
        }
        json operator()(const Background::Mesh& m) const {
            json blobs = json::array();
            for (const MeshBlob& blob : m.blobs) blobs.push_back(encode(blob));
            return {{"mesh", {{"base", encode(m.base)}, {"blobs", std::move(blobs)}}}};
        }
        json operator()(const Background::Transparent&) const {
            // Transparent still gets an empty object as its payload, because decodeBackground
            // requires every case's payload to be an object.
            return {{"transparent", json::object()}};
        }
    };
    // The visitor has one overload per backdrop case, so the visited variant always yields exactly
    // one single-key object.
    return std::visit(Visitor{}, background.value());
}

// Light, edge, grain, glow and sheen are each stored as an object holding only "strength".
json strength(double value) { return {{"strength", value}}; }

RGBAColor decodeColor(const JSONReader& r) {
    return {r.member("red").number(), r.member("green").number(), r.member("blue").number(),
            r.member("alpha").number()};
}

MeshBlob decodeBlob(const JSONReader& r) {
    return {decodeColor(r.member("colour")), r.member("x").number(), r.member("y").number(),
            r.member("radius").number()};
}

// Counts how many of the four case keys are present. Zero keys or two or more keys are both
// rejected, and unrelated members are ignored.
Background decodeBackground(const JSONReader& r) {
    static constexpr std::array<std::string_view, 4> caseNames{"transparent", "solid",
                                                               "linearGradient", "mesh"};
    std::vector<std::string_view> present;
    for (std::string_view name : caseNames) {
        if (r.hasMember(name)) present.push_back(name);
    }
    if (present.size() != 1) {
        r.fail(JSONDecodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
    }
    // Only reached with exactly one name, since fail throws; that also makes front() on the vector
    // valid.
    const std::string_view name = present.front();
    const JSONReader payload = r.member(name);
    // Requires an object payload even for transparent, matching the empty object the encoder
    // writes.
    payload.requireObject();
    if (name == "solid") return Background::solid(decodeColor(payload.member("_0")));
    if (name == "linearGradient") {
        RGBAColor from = decodeColor(payload.member("from"));
        RGBAColor to = decodeColor(payload.member("to"));
        return Background::linearGradient(from, to, payload.member("angle").number());
    }
    if (name == "mesh") {
        RGBAColor base = decodeColor(payload.member("base"));
        std::vector<MeshBlob> blobs;
        for (const JSONReader& blob : payload.member("blobs").elements()) {
            blobs.push_back(decodeBlob(blob));
        }
        return Background::mesh(base, MeshBlobs(std::move(blobs)));
    }
    // "transparent" is the only case name left, so it needs no test.
    return Background::transparent();
}

ShadowSettings decodeShadow(const JSONReader& r) {
    return {r.member("opacity").number(), r.member("blur").number(), r.member("offsetY").number()};
}

TiltSettings decodeTilt(const JSONReader& r) {
    // The distance starts at 2.2 and is replaced only when the member is present, so looks stored
    // without a distance read with the standard distance.
    TiltSettings tilt{r.member("pan").number(), r.member("tilt").number(),
                      r.member("roll").number(), 2.2};
    if (auto distance = r.optionalMember("distance")) tilt.distance = distance->number();
    return tilt;
}

// An enumeration string must be one of its raw values exactly.
template <typename Enum>
Enum decodeRaw(const JSONReader& r, std::optional<Enum> (*fromRaw)(std::string_view),
               std::string_view typeName) {
    // The string must equal a raw value exactly. For example, a frame of "abc" throws
    // dataCorrupted with "Cannot initialize FrameStyle from invalid String value abc".
    std::string raw = r.string();
    if (auto value = fromRaw(raw)) return *value;
    r.fail(JSONDecodingError::Kind::dataCorrupted, "Cannot initialize " + std::string(typeName) +
                                                       " from invalid String value " + raw);
}

FocusSettings decodeFocus(const JSONReader& r) {
    return {r.member("strength").number(),
            r.member("x").number(),
            r.member("y").number(),
            r.member("width").number(),
            r.member("height").number(),
            decodeRaw(r.member("shape"), focusShapeFromRaw, "Shape")};
}

InsetSettings decodeInset(const JSONReader& r) {
    // matchesEdge is false unless the optional member supplies it.
    InsetSettings inset{r.member("width").number(), decodeColor(r.member("colour")), false};
    if (auto matches = r.optionalMember("matchesEdge")) inset.matchesEdge = matches->boolean();
    return inset;
}

double decodeStrength(const JSONReader& r) { return r.member("strength").number(); }

}  // namespace

// Every key is written, including "distance" and "matchesEdge", so anything this encodes decodes
// without relying on the defaults.
json encodeJSON(const BeautifySettings& s) {
    json object = {
        {"padding", s.padding},
        {"cornerRadius", s.cornerRadius},
        {"shadow", {{"opacity", s.shadow.opacity}, {"blur", s.shadow.blur}, {"offsetY", s.shadow.offsetY}}},
        {"background", encode(s.background)},
        {"tilt", {{"pan", s.tilt.pan}, {"tilt", s.tilt.tilt}, {"roll", s.tilt.roll}, {"distance", s.tilt.distance}}},
        {"frame", rawValue(s.frame)},
        {"focus",
         {{"strength", s.focus.strength},
          {"x", s.focus.x},
          {"y", s.focus.y},
          {"width", s.focus.width},
          {"height", s.focus.height},
          {"shape", rawValue(s.focus.shape)}}},
        {"light", strength(s.light.strength)},
        {"inset", {{"width", s.inset.width}, {"colour", encode(s.inset.color)}, {"matchesEdge", s.inset.matchesEdge}}},
        {"edge", strength(s.edge.strength)},
        {"grain", strength(s.grain.strength)},
        {"glow", strength(s.glow.strength)},
        {"sheen", strength(s.sheen.strength)},
    };
    // JSON has no NaN or infinity; the encoder would write null, which no reader accepts.
    platform::requireFiniteNumbers(object);
    return object;
}

// Members are read in this fixed order, so when several are bad the error names the first one in
// this order.
BeautifySettings decodeBeautifySettings(const JSONReader& r) {
    BeautifySettings s;
    s.padding = r.member("padding").number();
    s.cornerRadius = r.member("cornerRadius").number();
    s.shadow = decodeShadow(r.member("shadow"));
    s.background = decodeBackground(r.member("background"));
    s.tilt = decodeTilt(r.member("tilt"));
    // The frame is stored as its raw enumeration string and goes through decodeRaw like the focus
    // shape.
    s.frame = decodeRaw(r.member("frame"), frameStyleFromRaw, "FrameStyle");
    s.focus = decodeFocus(r.member("focus"));
    s.light.strength = decodeStrength(r.member("light"));
    s.inset = decodeInset(r.member("inset"));
    s.edge.strength = decodeStrength(r.member("edge"));
    s.grain.strength = decodeStrength(r.member("grain"));
    s.glow.strength = decodeStrength(r.member("glow"));
    s.sheen.strength = decodeStrength(r.member("sheen"));
    return s;
}

std::string encodedJSONText(const BeautifySettings& settings) {
    return platform::compactJSONText(encodeJSON(settings));
}

// Parses the whole text first, then decodes from the root value as an object.
BeautifySettings decodeBeautifySettings(std::string_view text) {
    const nlohmann::json document = platform::parsedJSON(text);
    return decodeBeautifySettings(JSONReader(document));
}

}  // namespace pelmora
