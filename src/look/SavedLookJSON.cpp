/*
 * Converts saved looks to and from JSON, one at a time and as the whole saved-looks array. Each
 * look is one object, and its "settings" member is handed to the composition coder in both
 * directions.
 */
#include "look/SavedLookJSON.h"

#include "look/SettingsJSON.h"

namespace pelmora {

nlohmann::json encodeJSON(const SavedLook& look) {
    return nlohmann::json{
        {"id", look.id},
        {"name", look.name},
        {"basedOn", look.basedOn},
        {"settings", encodeJSON(look.settings)},
        {"angleFollowsLook", look.angleFollowsLook},
        {"colourFollowsLook", look.colorFollowsLook},
    };
}

SavedLook decodeSavedLook(const platform::JSONReader& reader) {
    // Fails before any member is read when the entry is not an object.
    reader.requireObject();
    SavedLook look;
    look.id = reader.member("id").string();
    look.name = reader.member("name").string();
    look.basedOn = reader.member("basedOn").string();
    look.settings = decodeBeautifySettings(reader.member("settings"));
    look.angleFollowsLook = reader.member("angleFollowsLook").boolean();
    // The stored key is spelt "colourFollowsLook" although the field is colorFollowsLook.
    // encodeJSON writes the same spelling, so renaming either side alone makes every stored look
    // fail to read.
    look.colorFollowsLook = reader.member("colourFollowsLook").boolean();
    return look;
}

std::string encodedSavedLooksText(const std::vector<SavedLook>& looks) {
    nlohmann::json document = nlohmann::json::array();
    for (const SavedLook& look : looks) document.push_back(encodeJSON(look));
    return platform::compactJSONText(document);
}

std::vector<SavedLook> decodeSavedLooksText(std::string_view text) {
    const nlohmann::json document = platform::parsedJSON(text);
    std::vector<SavedLook> looks;
    // The first entry that throws ends the loop, so the caller gets either every look or an
    // exception, never a partial list.
    for (const platform::JSONReader& entry : platform::JSONReader(document).elements()) {
        looks.push_back(decodeSavedLook(entry));
    }
    return looks;
}

}  // namespace pelmora
