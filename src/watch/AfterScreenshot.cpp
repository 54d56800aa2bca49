/*
 * Converts AfterScreenshot values to and from the raw strings they are stored under.
 */
#include "watch/AfterScreenshot.h"

namespace pelmora {

std::string_view rawValue(AfterScreenshot value) {
    switch (value) {
    case AfterScreenshot::open:
        return "open";
    case AfterScreenshot::openAndCopy:
        return "openAndCopy";
    case AfterScreenshot::copyOnly:
        return "copyOnly";
    }
    // Reached only for a value outside the enum; that value reads back as open.
    return "open";
}

std::optional<AfterScreenshot> afterScreenshotFromRawValue(std::string_view raw) {
    for (const AfterScreenshot value : allAfterScreenshotCases) {
        // Exact comparison: unknown or differently cased text gives none.
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

}  // namespace pelmora
