#pragma once

#include <QColor>

#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"

// The numbers of the editor's control kit: sizes and radii in pixels (one design point is one
// pixel at scale 1), opacities from 0 to 1, durations in seconds.
namespace pelmora::metrics {

// Press and hover of every small control fade in this long.
inline constexpr double feedbackSeconds = 0.12;
inline platform::Timing feedbackTiming() { return platform::Timing::easeOut(feedbackSeconds); }

namespace bar {
inline constexpr double verticalPadding = 6;
inline constexpr double actionPadding = 10;      // action and destructive
inline constexpr double modePadding = 9;         // mode and chip
inline constexpr double actionRadius = 8;        // action, destructive and icon
inline constexpr double modeRadius = 7;          // mode and chip
inline constexpr double symbolGap = 5;
inline constexpr double symbolPointSize = 11;
inline constexpr double symbolAlonePointSize = 12;
inline constexpr double symbolAloneWidth = 15;
inline constexpr double labelPixelSize = 12;

// Fills and label levels, over the primary colour unless named otherwise.
inline constexpr double disabledOnFill = 0.08;
inline constexpr double accentActiveFill = 0.32;  // accent colour
inline constexpr double accentOnFill = 0.22;      // accent colour
inline constexpr double onActiveFill = 0.2;
inline constexpr double onFill = 0.14;
inline constexpr double pressedFill = 0.2;
inline constexpr double hoverFill = 0.09;
inline constexpr double chipFill = 0.06;
inline constexpr double iconFill = 0.07;
inline constexpr double disabledLabel = 0.3;
inline constexpr double destructiveLabel = 0.62;

inline constexpr double dividerWidth = 1;
inline constexpr double dividerOpacity = 0.12;
}  // namespace bar

namespace checker {
inline constexpr double stageSquare = 11;
inline constexpr double stageLightLevel = 0.82;
inline constexpr double stageDarkLevel = 0.7;
inline constexpr double swatchDarkLevel = 0.78;
}  // namespace checker

namespace outline {
inline constexpr double chosenWidth = 2;
inline constexpr double faintWidth = 1;
}  // namespace outline

// The ring of the control that has the keyboard focus: the accent border a focused text field
// draws, on every control that takes focus.
namespace focusRing {
inline constexpr double width = 2;
inline constexpr double opacity = 0.85;         // accent
inline constexpr double onAccentInset = 2;      // in from the edge of an accent-filled plate
inline constexpr double onAccentOpacity = 0.9;  // the colour on the accent
inline constexpr double pictureBand = 2;        // of the window colour, inside the ring on a picture
// Room on each side of a shape too small or too full to carry the ring inside its edge (a
// switch, a link, a pill group): the ring goes around it, a pixel off it.
inline constexpr double outset = 3;
// Around a text, such as a link's: the ring stands this much further off its ends, and its
// corners are those of a box of this radius around the text.
inline constexpr double textPadding = 1;
inline constexpr double textRadius = 2;
inline constexpr double toolkitFrameRadius = 3;  // the corners of the toolkit's field and combo box frames
}  // namespace focusRing

namespace drop {
inline constexpr double iconSide = 112;
inline constexpr double itemGap = 14;
inline constexpr double textGap = 6;
inline constexpr double buttonGap = 10;
inline constexpr double buttonsExtraTop = 8;
inline constexpr double headlineSize = 19;
inline constexpr double lineSize = 13;
inline constexpr double keycapGap = 6;
}  // namespace drop

namespace prominent {
// A large control: the height and side padding of the platform's large buttons.
inline constexpr double height = 30;
inline constexpr double sidePadding = 14;
inline constexpr double radius = 7;
inline constexpr double labelSize = 13;
inline constexpr double symbolGap = 6;
inline constexpr double borderOpacity = 0.18;      // primary
inline constexpr double plainFill = 0.06;          // primary, over the control background
inline constexpr double pressedDarken = 0.12;      // black over the accent while pressed
inline constexpr double labelChangeFromScale = 0.8; // a replacing label grows from this
// The key cap that shows a button's shortcut after its label, in the label's colour.
inline constexpr double keycapGap = 8;
inline constexpr double keycapHeight = 18;
inline constexpr double keycapPadding = 5;
inline constexpr double keycapRadius = 4;
inline constexpr double keycapTextSize = 11;
inline constexpr double keycapBorder = 0.3;
inline constexpr double keycapFill = 0.08;
inline constexpr double keycapText = 0.85;
}  // namespace prominent

namespace value {
inline constexpr double height = 22;
inline constexpr double textSize = 17;
inline constexpr double sidePadding = 4;
inline constexpr double verticalPadding = 1;
inline constexpr double hoverRadius = 5;
inline constexpr double hoverFill = 0.08;
inline constexpr double zeroOpacity = 0.32;
inline constexpr double disabledOpacity = 0.3;   // as a disabled bar button's label
inline constexpr double scrubStartDistance = 3;
inline constexpr double pixelsPerRange = 220;
inline constexpr double fineFactor = 0.25;
}  // namespace value

namespace pill {
inline constexpr double gap = 2;
inline constexpr double trackPadding = 2;
inline constexpr double trackRadius = 7;
inline constexpr double highlightRadius = 5;
inline constexpr double sidePadding = 10;
inline constexpr double height = 24;
inline constexpr double shadowOpacity = 0.35;
inline constexpr double shadowRadius = 4;
inline constexpr double shadowDrop = 1;
inline constexpr double pressedScale = 0.94;
inline constexpr double disabledOpacity = 0.45;
inline constexpr double offFillOpacity = 0.06;
inline constexpr double labelSize = 12;
inline const platform::Spring pressSpring{0.25, 0.7};
inline const platform::Spring slideSpring{0.3, 0.78};

// The pill button style.
inline constexpr double buttonSidePadding = 12;
inline constexpr double buttonHeight = 28;
inline constexpr double buttonRadius = 7;
inline constexpr double buttonPressedScale = 0.96;
inline constexpr double buttonOnSeconds = 0.18;
}  // namespace pill

namespace trough {
inline constexpr double gap = 2;
inline constexpr double padding = 2;
inline constexpr double radius = 9;
inline constexpr double fill = 0.06;
inline constexpr double border = 0.05;
inline constexpr double borderWidth = 1;
}  // namespace trough

namespace lift {
inline constexpr double hoverScale = 1.07;
}  // namespace lift

namespace keycap {
inline constexpr double fontSize = 9;
inline constexpr double textOpacity = 0.70;
inline constexpr double paddingX = 4;
inline constexpr double paddingY = 1.5;
inline constexpr double cornerRadius = 4;
inline constexpr double fillOpacity = 0.10;
inline constexpr double borderOpacity = 0.14;
inline constexpr double borderWidth = 1;
}  // namespace keycap

// Any run of texts and key caps on one line.
namespace inlineRun {
inline constexpr double spacing = 5;
}

namespace card {
inline constexpr double borderOpacity = 0.08;   // inner border of the floating cards
inline constexpr double borderWidth = 1;
}  // namespace card

}  // namespace pelmora::metrics

namespace pelmora {

// The fill of a pill that is off and of a pill group's track: the primary colour at 6 %.
QColor pillOffFill(const platform::ViewPalette& palette);

}  // namespace pelmora
