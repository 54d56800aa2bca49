/*
 * Builds each RenderError case with its payload and an English message, and compares two errors by
 * case plus only the payload that case carries. Sizes of empty sources are printed as shortest
 * decimals, and canvas sizes as whole numbers.
 */
#include "render/RenderError.h"

#include "platform/text/NumberText.h"

namespace pelmora {

using platform::shortestDecimal;
using platform::Size;
using platform::wholeNumber;

namespace {
// The multiplication sign placed between width and height in the messages.
constexpr const char* times = "\u00D7";
}

// shortestDecimal prints the rejected size exactly, since the validation also refuses fractional
// or non-finite sides such as 0.5.
RenderError RenderError::emptySource(Size size) {
    return {Kind::emptySource, size, 0,
            "Screenshot has no pixels to render (" + shortestDecimal(size.width) + times +
                shortestDecimal(size.height) + ")."};
}

RenderError RenderError::invalidScale(double scale) {
    return {Kind::invalidScale, {}, scale,
            "Output scale must be positive and finite, got " + shortestDecimal(scale) + "."};
}

// The message text states the limit itself; it is not read from RenderLayout::canvasLimit.
RenderError RenderError::canvasTooLarge(Size size) {
    return {Kind::canvasTooLarge, size, 0,
            "Output would be " + wholeNumber(size.width) + times + wholeNumber(size.height) +
                ", past the 20000px limit."};
}

RenderError RenderError::contextCreationFailed(Size size) {
    return {Kind::contextCreationFailed, size, 0,
            "Could not create a " + wholeNumber(size.width) + times + wholeNumber(size.height) +
                " drawing context."};
}

RenderError RenderError::unreadableImage() {
    return {Kind::unreadableImage, {}, 0, "Could not read pixels from the screenshot."};
}

RenderError RenderError::perspectiveUnavailable() {
    return {Kind::perspectiveUnavailable, {}, 0,
            "The perspective filter is unavailable on this system."};
}

// The message text is never compared, and a case's unused fields are ignored. Because doubles
// compare with ==, two invalidScale errors that both carry NaN are unequal.
bool operator==(const RenderError& a, const RenderError& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case RenderError::Kind::emptySource:
    case RenderError::Kind::canvasTooLarge:
    case RenderError::Kind::contextCreationFailed:
        return a.size_ == b.size_;
    case RenderError::Kind::invalidScale:
        return a.scale_ == b.scale_;
    case RenderError::Kind::unreadableImage:
    case RenderError::Kind::perspectiveUnavailable:
        return true;
    }
    // Reached only for a Kind value outside the listed enumerators.
    return false;
}

}  // namespace pelmora
