/*
 * Holds only constants for the feedback window, grouped by the part that reads them: the text
 * field, the kind picker, the screenshot well, the form and the window. There is no state and
 * nothing to call. A value changed here changes every widget that reads it. The screenshot well
 * reads everything under `well`.
 */
#pragma once

#include "platform/ui/Motion.h"

// The numbers of the feedback window: sizes in pixels (a design point is a pixel at scale 1),
// opacities 0 to 1, durations in seconds.
namespace pelmora::metrics::feedback {

namespace field {
inline constexpr double height = 32;
inline constexpr double inset = 10;
inline constexpr double radius = 8;
inline constexpr double backgroundOpacity = 0.6;
inline constexpr double restingBorder = 1;
inline constexpr double restingBorderOpacity = 0.13;
inline constexpr double focusedBorder = 2;
inline constexpr double focusedBorderOpacity = 0.85;
inline constexpr double focusSeconds = 0.12;
}  // namespace field

namespace picker {
inline constexpr double gap = 3;
inline constexpr double inset = 3;
inline constexpr double radius = 9;
inline constexpr double troughOpacity = 0.06;
inline constexpr double segmentHeight = 28;
inline constexpr double segmentRadius = 6;
inline constexpr double symbolGap = 5;
inline constexpr double hoverOpacity = 0.07;
inline constexpr double shadowOpacity = 0.18;
inline constexpr double shadowBlur = 1.5;
inline constexpr double shadowDrop = 1;
inline constexpr platform::Spring selectionSpring{0.18, 0.85};
}  // namespace picker

namespace well {
// Each well tile is fixed at this width. Its height is faceHeight plus captionGap plus one caption
// line.
inline constexpr double faceWidth = 112;
inline constexpr double faceHeight = 70;
inline constexpr double faceRadius = 7;
inline constexpr double captionGap = 5;
inline constexpr double tileGap = 12;
inline constexpr double renderingFill = 0.06;
// The "This shot" thumbnail's opacity falls from 1 toward this as hover grows: 1 − 0.45 ×
// highlight, so it is 0.55 at full hover.
inline constexpr double dimmedShot = 0.55;
inline constexpr double plusDiscPointSize = 22;
inline constexpr double plusPointSize = 18;
// While a drag is over the well, the choose tile takes this fixed fill and ignores its hover
// level.
inline constexpr double targetedFill = 0.14;
// This is multiplied by the hover level, so at half hover the fill is 0.03.
inline constexpr double hoverFill = 0.06;
inline constexpr double dashOpacity = 0.22;
inline constexpr double dashLength = 4;
inline constexpr double dashGap = 3;
inline constexpr double thumbnailBorderOpacity = 0.14;
inline constexpr double removePointSize = 17;
// The attached picture widget is this much wider and taller than the face, 118 × 76. The face is
// drawn this far down, which leaves room for Remove to overhang its top-right corner.
inline constexpr double removeOverhang = 6;
inline constexpr double removeDiscOpacity = 0.6;
inline constexpr double captionLineGap = 2;
inline constexpr double hoverSeconds = 0.12;
// The form's spring for a change of the attachment.
inline constexpr platform::Spring attachmentSpring{0.25, 0.85};
}  // namespace well

namespace form {
inline constexpr double width = 460;
inline constexpr double sideMargin = 28;
inline constexpr double topMargin = 30;
inline constexpr double bottomMargin = 20;
inline constexpr double itemGap = 16;
inline constexpr double labelGap = 6;
inline constexpr double labelItemGap = 5;
inline constexpr double titleOpacity = 0.85;
inline constexpr double markMinimumGap = 8;
inline constexpr double iconSide = 48;
inline constexpr double iconRaise = 3;
inline constexpr double headerGap = 12;
inline constexpr double headerLineGap = 3;
inline constexpr double headerBelow = 2;
inline constexpr double messageHeight = 120;
inline constexpr double messageInsetX = 5;
inline constexpr double messageInsetY = 7;
inline constexpr double placeholderInsetX = 10;
inline constexpr double footerGap = 10;
inline constexpr double buildLineGap = 1;
inline constexpr double sendMinimumWidth = 52;
inline constexpr double sentGap = 10;
inline constexpr double sentExtra = 20;
inline constexpr double sentSymbolSize = 44;
inline constexpr double sentSymbolBelow = 4;
inline constexpr double doneAbove = 10;
inline constexpr platform::Spring phaseSpring{0.25, 0.85};
inline constexpr platform::Spring errorSpring{0.22, 0.85};   // the error notice coming and going
inline constexpr platform::Spring labelSpring{0.18, 0.85};
inline constexpr double markAwayScale = 0.00001;   // the check's scale when away
}  // namespace form

namespace window {
// These are integer pixels for the window itself. `form::width` keeps the same 460 as a double.
inline constexpr int width = 460;
inline constexpr int height = 520;
}  // namespace window

}  // namespace pelmora::metrics::feedback
