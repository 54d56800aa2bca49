#pragma once

// Sizes (a design point is a pixel), opacities and durations of the editor's toasts, tips,
// the keyboard-shortcut overlay and button, and its callout.
namespace pelmora::overlay {

namespace toast {
inline constexpr double cornerRadius = 9;
inline constexpr double textSize = 12;
inline constexpr double spacing = 10;
inline constexpr double paddingX = 13;
inline constexpr double paddingY = 7;
inline constexpr double drainHeight = 2;
inline constexpr double drainOpacity = 0.85;
inline constexpr int drainMilliseconds = 6000;
// The small action button.
inline constexpr double buttonTextSize = 11;
inline constexpr double buttonHeight = 20;
inline constexpr double buttonPaddingX = 8;
inline constexpr double buttonRadius = 5;
inline constexpr double buttonBorderOpacity = 0.18;
inline constexpr double buttonFillOpacity = 0.06;
inline constexpr double buttonPressedOpacity = 0.18;   // darkening of a pressed button
}  // namespace toast

namespace tip {
inline constexpr double textSize = 12;
inline constexpr double bulbSize = 11;
inline constexpr double closeSize = 9;
inline constexpr double spacing = 8;
inline constexpr double paddingX = 12;
inline constexpr double paddingY = 6;
}  // namespace tip

namespace shortcuts {
inline constexpr double backdropOpacity = 0.35;
inline constexpr double cardSpacing = 16;
inline constexpr double cardPadding = 22;
inline constexpr double cardRadius = 14;
inline constexpr double cardBorderOpacity = 0.10;
inline constexpr double shadowOpacity = 0.30;
inline constexpr double shadowBlur = 30;
inline constexpr double shadowDrop = 12;
inline constexpr double titleSize = 15;
inline constexpr double rowFontSize = 11;      // the title row's own texts ("to close")
inline constexpr double titleRowSpacing = 8;
inline constexpr double columnSpacing = 36;
inline constexpr double columnWidth = 220;
inline constexpr double groupSpacing = 18;
inline constexpr double rowSpacing = 7;
inline constexpr double groupTitleSize = 10;
inline constexpr double groupTitleTracking = 0.6;
inline constexpr double actionSize = 12;
inline constexpr double actionKeysSpacing = 12;
inline constexpr double keySpacing = 3;
inline constexpr double dashSize = 11;
}  // namespace shortcuts

namespace shortcutsButton {
inline constexpr double symbolSize = 12;
inline constexpr double symbolFrameWidth = 15;
inline constexpr double paddingX = 10;   // the bar's action buttons
inline constexpr double paddingY = 6;
inline constexpr double cornerRadius = 8;
inline constexpr double calloutLift = 48;   // the bubble's top above the button's top
inline constexpr int calloutMilliseconds = 250;
// The pulse: [not active, active and unlit, lit].
inline constexpr double blinkFill[3] = {0, 0.12, 0.32};
inline constexpr double blinkBorder[3] = {0, 0.35, 0.9};
inline constexpr double blinkScale[3] = {1.0, 1.0, 1.08};
inline constexpr double blinkBorderWidth = 1.5;
inline constexpr int blinkSwingMilliseconds = 700;
inline constexpr int blinkSettleMilliseconds = 300;
}  // namespace shortcutsButton

namespace callout {
inline constexpr double symbolSize = 11;
inline constexpr double spacing = 7;
inline constexpr double paddingX = 10;
inline constexpr double paddingY = 6;
inline constexpr double cornerRadius = 8;
inline constexpr double borderOpacity = 0.60;
inline constexpr double tailWidth = 12;
inline constexpr double tailHeight = 6;
inline constexpr double tailTrailing = 12;
inline constexpr double tailOverlap = 1;
inline constexpr double tailOpacity = 0.60;
inline constexpr double shadowOpacity = 0.18;
inline constexpr double shadowBlur = 8;
inline constexpr double shadowDrop = 3;
inline constexpr double textRise = 4;
inline constexpr int textMilliseconds = 250;
}  // namespace callout

}  // namespace pelmora::overlay
