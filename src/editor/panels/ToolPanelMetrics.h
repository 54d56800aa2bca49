#pragma once

#include "platform/ui/Motion.h"

// The numbers of the tool row and the tool panel card: sizes in pixels (a design point is a
// pixel at scale 1), opacities 0 to 1, springs in seconds.
namespace pelmora::metrics {

namespace toolRow {
inline constexpr double highlightRadius = 7;
inline constexpr double highlightOpacity = 0.16;   // accent colour
inline const platform::Spring slideSpring{0.3, 0.82};
}  // namespace toolRow

namespace toolPanel {
inline constexpr double childGap = 14;
inline constexpr double sidePadding = 14;
inline constexpr double verticalPadding = 11;
inline constexpr double radius = 11;   // the floating cards' border lies inside it
inline constexpr double textPixelSize = 12;
}  // namespace toolPanel

}  // namespace pelmora::metrics
