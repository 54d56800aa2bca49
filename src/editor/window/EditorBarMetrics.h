#pragma once

#include "platform/ui/Motion.h"

// The numbers of the editor bar's column: sizes in pixels (a design point is a pixel at
// scale 1), springs and scales of its transitions.
namespace pelmora::metrics::editorBar {

inline constexpr int columnGap = 8;          // between toast, tip and the card block
inline constexpr int emptyBottomPadding = 20;   // with no shot on stage
inline constexpr int blockSidePadding = 12;
inline constexpr int blockBottomPadding = 16;
inline constexpr int blockGap = 8;           // between the tool card and the bar

inline constexpr int barPadding = 6;
inline constexpr double barRadius = 12;
inline constexpr int itemGap = 6;
inline constexpr int minimalItemGap = 4;
inline constexpr double dividerHeight = 18;
inline constexpr int dividerPadding = 3;

inline constexpr double toastEnterScale = 0.96;
inline constexpr double toolCardEnterScale = 0.97;
inline const platform::Spring overlaySpring{0.28, 0.86};   // toast and tip changes
inline const platform::Spring toolSpring{0.34, 0.78};      // the tool card
// A shot arriving or leaving moves what stays on show, the toast, to its new place.
inline constexpr double arrivalMoveSeconds = 0.22;

}  // namespace pelmora::metrics::editorBar
