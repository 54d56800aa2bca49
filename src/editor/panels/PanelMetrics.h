/*
 * Compile-time constants for the colour and adjust panels, grouped by the control they size:
 * swatches, the colour tool strip, the palette, the colour field and the adjust panel. Each is
 * inline constexpr, so every file that includes the header shares one definition and can use it in
 * constant expressions. ResetButton takes its frame, symbol size, text size and gap from the
 * adjust group.
 */
#pragma once

// The numbers of the colour and adjust panels: sizes and radii in pixels (one design point is
// one pixel at scale 1), opacities from 0 to 1, durations in seconds.
namespace pelmora::metrics {

namespace swatch {
inline constexpr double faintOpacity = 0.18;
// A scale factor, not a size: 1.06 grows a 20-pixel swatch to 21.2, 0.6 more on each side.
inline constexpr double chosenScale = 1.06;
// Room around a swatch for its growth and the hover lift, each side.
inline constexpr double liftRoom = 2;
inline constexpr double growResponse = 0.28;
inline constexpr double growDamping = 0.7;
}  // namespace swatch

namespace colortool {
inline constexpr double gap = 5;
inline constexpr double swatchWidth = 22;
inline constexpr double swatchHeight = 20;
inline constexpr double swatchRadius = 5;
inline constexpr double dividerHeight = 16;
inline constexpr double chevronWidth = 18;
inline constexpr double chevronHeight = 20;
inline constexpr double chevronSize = 9;
inline constexpr double paletteSwatch = 26;
inline constexpr double paletteSpacing = 5;
}  // namespace colortool

namespace palette {
inline constexpr double width = 360;
inline constexpr double padding = 14;
inline constexpr double sectionGap = 12;
inline constexpr double itemGap = 7;
inline constexpr double titleSize = 11;
inline constexpr double groupSize = 10;
inline constexpr double groupWidth = 48;
inline constexpr double swatchRadius = 6;
}  // namespace palette

namespace colorfield {
inline constexpr double gap = 5;
inline constexpr double swatchRadius = 4;
inline constexpr double swatchBorder = 0.28;
inline constexpr double chevronSize = 8;
inline constexpr double width = 148;
inline constexpr double padding = 11;
inline constexpr double itemGap = 9;
inline constexpr double titleSize = 11;
inline constexpr double rowGap = 7;
inline constexpr double chip = 24;
inline constexpr double chipRadius = 5;
inline constexpr double chipGap = 6;
// A count, hence int; four 24-pixel chips with 6-pixel gaps between them span 4 * 24 + 3 * 6 = 114
// pixels, inside a width of 148 less 11 of padding on each side.
inline constexpr int columns = 4;
inline constexpr double faintOpacity = 0.22;
inline constexpr double textSize = 11;
inline constexpr double customSymbolSize = 10;
// Two colours match when every channel differs by less than this.
inline constexpr double matchTolerance = 0.02;
}  // namespace colorfield

namespace adjust {
inline constexpr double labelSize = 9;
inline constexpr double labelTracking = 1.1;
inline constexpr double wellRowGap = 10;
inline constexpr double wellVerticalPadding = 9;
inline constexpr double wellRadius = 9;
inline constexpr double wellFill = 0.05;
inline constexpr double wellBorder = 0.07;
inline constexpr double titleSize = 10;
inline constexpr double tileRowGap = 1;
inline constexpr double inactiveTitle = 0.45;
inline constexpr double dimmedOpacity = 0.45;
// In seconds, like every duration in this header.
inline constexpr double fadeSeconds = 0.14;
inline constexpr double sliderHeight = 18;
inline constexpr double sliderTop = 5;
inline constexpr double sliderOpacity = 0.72;
inline constexpr double sliderTrack = 4;
inline constexpr double sliderKnob = 12;
inline constexpr double sliderTrackFill = 0.14;
inline constexpr double sliderKnobBorder = 0.22;
inline constexpr double fieldHeight = 18;
inline constexpr double nameHeight = 22;
inline constexpr double nameSize = 17;
inline constexpr double hexSize = 11;
inline constexpr double hexTracking = 0.3;
inline constexpr double hexOpacity = 0.32;
inline constexpr double nameMinimumScale = 0.75;
inline constexpr double dividerHeight = 46;
inline constexpr double controlTop = 16;
// ResetButton's sizeHint returns this frame as 46 by 40 after truncation to int.
inline constexpr double resetWidth = 46;
inline constexpr double resetHeight = 40;
// resetSymbol and resetText are point sizes: ResetButton passes the first as the symbol's
// pointSize and uses the second for its font, while resetGap is the pixel space between them.
inline constexpr double resetSymbol = 12;
inline constexpr double resetText = 9;
inline constexpr double resetGap = 2;
}  // namespace adjust

}  // namespace pelmora::metrics
