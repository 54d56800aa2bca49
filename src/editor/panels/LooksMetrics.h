#pragma once

#include "platform/ui/Motion.h"

// The numbers of the looks panel, its tiles, the saved looks row and the save-look form:
// sizes in pixels (one design point is one pixel at scale 1), opacities from 0 to 1,
// durations in seconds.
namespace pelmora::metrics::looks {

namespace tile {
inline constexpr double width = 44;
inline constexpr double height = 30;
inline constexpr double radius = 5;
inline constexpr double placeholderFill = 0.06;   // primary
inline constexpr double faintOutline = 0.18;      // primary
inline constexpr double chosenScale = 1.04;
// Room around the tile for its growth when chosen and lifted, so nothing is clipped.
inline constexpr double margin = 3;
inline const platform::Spring chosenSpring{0.28, 0.7};
}  // namespace tile

namespace menu {
inline constexpr double dangerSymbolSize = 13;   // the red symbol beside "Delete…"
}  // namespace menu

namespace grid {
inline constexpr int columns = 7;
inline constexpr double gap = 6;
// Seven tiles and six gaps.
inline constexpr double rowWidth = columns * tile::width + (columns - 1) * gap;
}  // namespace grid

namespace panel {
inline constexpr double columnGap = 16;
inline constexpr double leftSpacing = 7;
inline constexpr double dividerOpacity = 0.1;     // primary
inline constexpr double dividerHeight = 1;
inline constexpr double dividerPadding = 2;
inline constexpr double rightMinimumWidth = 190;  // at full density
inline constexpr double headerSize = 10;
inline constexpr double headerTracking = 0.6;
inline constexpr double nameSize = 13;
inline constexpr double nameGap = 6;
inline constexpr double nameTop = 4;
inline constexpr double controlSize = 11;
inline constexpr double defaultTop = 6;
inline constexpr double actionsTop = 10;
inline constexpr double actionsGap = 10;
inline constexpr double defaultGap = 6;
inline constexpr double badgeSize = 10;
inline constexpr double badgeSidePadding = 6;
inline constexpr double badgeVerticalPadding = 2;
inline constexpr double badgeFill = 0.12;          // primary or accent
inline constexpr double fadeSeconds = 0.15;
// The right column's changes as the current saved look comes and goes, and the count's roll.
inline const platform::Spring columnSpring{0.2, 0.85};
}  // namespace panel

namespace row {
inline constexpr double gap = 6;
inline constexpr double dashOn = 3;
inline constexpr double dashOff = 2;
inline constexpr double dashWidth = 1;
inline constexpr double dashOpacity = 0.25;        // primary
inline constexpr double labelSize = 11;
inline constexpr double labelGap = 5;
}  // namespace row

namespace form {
inline constexpr double width = 290;
inline constexpr double padding = 14;
inline constexpr double spacing = 10;
inline constexpr double titleSize = 13;
inline constexpr double textSize = 11;
inline constexpr double extraTop = 2;
inline constexpr double buttonGap = 8;
}  // namespace form

}  // namespace pelmora::metrics::looks
