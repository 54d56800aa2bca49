#pragma once

#include <memory>
#include <optional>

#include "platform/filters/ColorMatrix.h"
#include "platform/image/Image.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"

namespace pelmora::platform {

class FilterNode;

// An immutable, lazily evaluated image with a rectangular extent, which may be infinite.
// Each operation only records itself; nothing is computed until a rectangle is rendered
// through FilterContext::render. Coordinates are filter space: pixels, origin at the
// bottom-left, y up; the pixel (x, y) covers [x, x + 1) x [y, y + 1) and is sampled at its
// centre. Colours are premultiplied RGBA; outside its extent an image is transparent.
// Copies share the recorded operations and are safe to use from several threads.
class FilterImage {
public:
    // The empty image: transparent everywhere, with an empty extent.
    FilterImage();

    // A bitmap with extent (0, 0, width, height); its top row is the row of largest y.
    static FilterImage fromImage(const Image& image);
    // An sRGB colour, given unpremultiplied with components in 0...1, of infinite extent.
    static FilterImage fromColor(double red, double green, double blue, double alpha);

    // The rectangle outside which the image is transparent.
    Rect extent() const;
    bool isInfinite() const;
    static Rect infiniteExtent();

    // Repeats the outermost rows and columns without limit (infinite extent). The extent
    // is taken as the whole pixels it covers entirely, or touches when it covers none.
    FilterImage clampedToExtent() const;
    // Convolution with a normalised Gaussian of standard deviation sigma pixels; the extent
    // grows by the blur's reach. A sigma that is not positive leaves the image as it is.
    FilterImage gaussianBlurred(double sigma) const;
    // Keeps the pixels whose centres lie inside `rect`; transparent elsewhere.
    FilterImage cropped(const Rect& rect) const;
    // (x, y) goes to (x * scaleX, y * scaleY), resampled with linear interpolation.
    FilterImage scaled(double scaleX, double scaleY) const;
    // (x, y) goes to (x + dx, y + dy); a whole-pixel move copies, a fractional one resamples.
    FilterImage translated(double dx, double dy) const;
    // This image + background x (1 - this alpha).
    FilterImage composited(const FilterImage& background) const;
    // This image x background alpha + background x (1 - this alpha): this image lies only
    // where the background does. The extent is the background's.
    FilterImage sourceAtop(const FilterImage& background) const;
    // The matrix applied to the unpremultiplied colour, clamped to 0...1, premultiplied again.
    FilterImage colorMatrix(const ColorMatrix& matrix) const;
    // This image x m + background x (1 - m), m the grey level of the mask (0 outside it).
    FilterImage blendedWithMask(const FilterImage& background, const FilterImage& mask) const;
    // Projective warp of the extent onto the four corners, each output pixel centre mapped
    // back through the inverse homography and sampled bilinearly; transparent outside the
    // quadrilateral. The extent is the corners' bounding box. A corner that is not finite, a
    // degenerate quadrilateral or an infinite input give the empty image.
    FilterImage perspectiveTransformed(Point topLeft, Point topRight, Point bottomRight, Point bottomLeft) const;
    // Separable Lanczos-3 resampling: vertical factor `scale`, horizontal factor
    // scale x aspectRatio, results clamped so that 0 <= colour <= alpha. Factors that are
    // not positive and finite, or an infinite input, give the empty image.
    FilterImage lanczosScaled(double scale, double aspectRatio) const;

    const std::shared_ptr<const FilterNode>& node() const { return node_; }

private:
    explicit FilterImage(std::shared_ptr<const FilterNode> node) : node_(std::move(node)) {}
    FilterImage affine(double scaleX, double scaleY, double dx, double dy) const;

    std::shared_ptr<const FilterNode> node_;
};

}  // namespace pelmora::platform
