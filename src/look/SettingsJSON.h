#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "look/BeautifySettings.h"
#include "platform/store/JSONCoding.h"

namespace pelmora {

// The stored form of a composition, as saved looks keep it. Every key is written; the
// colour keys of a border and a mesh blob are spelt "colour"; a backdrop is an object with
// exactly one member naming its case. Numbers are stored as they are, never clamped.

// The composition as a JSON object. Throws platform::JSONEncodingError when a number is not
// finite: such a composition has no JSON form.
nlohmann::json encodeJSON(const BeautifySettings& settings);

// The composition read from a JSON object. Only a tilt's "distance" (2.2) and a border's
// "matchesEdge" (false) may be missing or null; other members are ignored; integers read as
// numbers. Throws platform::JSONDecodingError at the first member that fails.
BeautifySettings decodeBeautifySettings(const platform::JSONReader& reader);

// The same as compact JSON text.
std::string encodedJSONText(const BeautifySettings& settings);
BeautifySettings decodeBeautifySettings(std::string_view text);

}  // namespace pelmora
