#pragma once

// The numbers of the editor window itself: the stage, the root view and the title strip.
// Sizes in pixels (one design point is one pixel at scale 1), durations in seconds.
namespace pelmora::metrics::window {

inline constexpr int width = 980;
inline constexpr int height = 660;
inline constexpr int minimumWidth = 720;
inline constexpr int minimumHeight = 520;

// Light stages are white at this level; dark ones take the palette's window colour darkened
// by this factor (percent), standing in for the under-page background.
inline constexpr double lightStageLevel = 0.9;
inline constexpr int darkStageDarkening = 135;

// The layout fades this long when a shot arrives or leaves, and the shortcuts overlay this long.
inline constexpr double shotFadeSeconds = 0.22;
inline constexpr double overlayFadeSeconds = 0.15;

namespace stage {
inline constexpr double sideInset = 18;
inline constexpr double topInset = 18;
inline constexpr double bottomInsetWithShot = 96;
inline constexpr double bottomInset = 24;
// The border drawn inside the picture while a tilt by hand is engaged.
inline constexpr double engagedBorderWidth = 2;
inline constexpr double engagedBorderOpacity = 0.6;
}  // namespace stage

namespace feedback {
inline constexpr double height = 28;
inline constexpr double trailingSpace = 10;
inline constexpr double sidePadding = 8;
inline constexpr double verticalPadding = 3;
inline constexpr double symbolGap = 5;
inline constexpr double textSize = 12;   // the callout font
inline constexpr double symbolSize = 12;
inline constexpr double hoverFill = 0.08;
}  // namespace feedback

}  // namespace pelmora::metrics::window
