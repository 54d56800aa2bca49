#include "render/FocusLayout.h"

namespace pelmora {

using platform::Rect;

Rect FocusLayout::areaIn(const FocusSettings& focus, const Rect& screenRect) {
    const FocusSettings f = focus.clamped();
    const double width = screenRect.width() * f.width;
    const double height = screenRect.height() * f.height;
    // Focus y runs from the top of the screenshot, the box's y from the bottom.
    const double centreX = screenRect.minX() + screenRect.width() * f.x;
    const double centreY = screenRect.minY() + screenRect.height() * (1 - f.y);
    return {centreX - width / 2, centreY - height / 2, width, height};
}

}  // namespace pelmora
