#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "look/SavedLook.h"
#include "platform/store/JSONCoding.h"

namespace pelmora {

// The stored form of a saved look: "id", "name", "basedOn", "settings" (the composition's own
// form), "angleFollowsLook" and "colourFollowsLook", all required; other members are ignored.

// Throws platform::JSONEncodingError when the look has no JSON form (a number that is not
// finite, text that is not UTF-8).
nlohmann::json encodeJSON(const SavedLook& look);
// Throws platform::JSONDecodingError at the first member that fails.
SavedLook decodeSavedLook(const platform::JSONReader& reader);

// The saved-looks document: a JSON array of saved looks, as compact UTF-8 text. Reading fails
// as a whole when any entry fails.
std::string encodedSavedLooksText(const std::vector<SavedLook>& looks);
std::vector<SavedLook> decodeSavedLooksText(std::string_view text);

}  // namespace pelmora
