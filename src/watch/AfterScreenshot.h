#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pelmora {

// What happens once a new screenshot is on the stage: the editor opens, the editor opens
// and the finished image is copied, or it is only copied. Not stored itself: the watch
// coordinator derives it from two stored settings and writes it back into them.
enum class AfterScreenshot { open, openAndCopy, copyOnly };

inline constexpr std::array<AfterScreenshot, 3> allAfterScreenshotCases{
    AfterScreenshot::open, AfterScreenshot::openAndCopy, AfterScreenshot::copyOnly};

// "open", "openAndCopy", "copyOnly".
std::string_view rawValue(AfterScreenshot value);
std::optional<AfterScreenshot> afterScreenshotFromRawValue(std::string_view raw);

}  // namespace pelmora
