/*
 * Defines equality for saved looks. The id, name and basedOn strings match by canonical
 * equivalence, while the settings and both follow switches match by value.
 */
#include "look/SavedLook.h"

#include "platform/text/Text.h"

namespace pelmora {

bool operator==(const SavedLook& a, const SavedLook& b) {
    using platform::canonicallyEqual;
    return canonicallyEqual(a.id, b.id) && canonicallyEqual(a.name, b.name) &&
           canonicallyEqual(a.basedOn, b.basedOn) && a.settings == b.settings &&
           a.colorFollowsLook == b.colorFollowsLook && a.angleFollowsLook == b.angleFollowsLook;
}

}  // namespace pelmora
