#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/filters/ColorMatrix.h"
#include "platform/image/Image.h"
#include "platform/filters/PixelRect.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"

namespace pelmora::platform {

// One recorded operation of a FilterImage: what it is, its parameters, its inputs and its
// extent. Made once by FilterImage and never changed, so renders on several threads may
// read it at the same time.
class FilterNode {
public:
    enum class Kind {
        empty,        // transparent everywhere
        bitmap,       // `image`, extent (0, 0, width, height)
        color,        // `color` everywhere
        clamp,        // inputs[0] with `pixels` repeated beyond their edges
        blur,         // inputs[0] convolved with a Gaussian of `sigma`
        clampedBlur,  // the blur of inputs[0] clamped to `pixels`, without the clamp's detour
        crop,         // inputs[0] where a pixel centre lies in `pixels`
        offset,       // inputs[0] moved by whole pixels (`shiftX`, `shiftY`)
        affine,       // inputs[0] under x * scaleX + dx, y * scaleY + dy, bilinear
        over,         // inputs[0] source-over inputs[1]
        atop,         // inputs[0] source-atop inputs[1]
        matrix,       // `matrix` on the unpremultiplied colour of inputs[0]
        maskBlend,    // inputs[0] x m + inputs[1] x (1 - m), m the grey of inputs[2]
        perspective,  // inputs[0] warped onto a quadrilateral by `inverse`
        lanczos,      // inputs[0] resampled by (scaleX, scaleY) with Lanczos-3
    };

    Kind kind = Kind::empty;
    Rect extent;
    std::vector<std::shared_ptr<const FilterNode>> inputs;

    Image image;
    std::array<float, 4> color{};  // premultiplied, 0...255
    PixelRect pixels;
    double sigma = 0;
    int reach = 0;
    std::int64_t shiftX = 0, shiftY = 0;
    double scaleX = 1, scaleY = 1, dx = 0, dy = 0;
    ColorMatrix matrix;
    // Output point (x, y, 1) to homogeneous unit-square coordinates of the input extent.
    std::array<double, 9> inverse{};
    // The quadrilateral's corners: bottom-left, bottom-right, top-right, top-left.
    std::array<Point, 4> corners{};
};

}  // namespace pelmora::platform
