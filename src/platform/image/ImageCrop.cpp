/*
 * Crops by rounding the rectangle outward to whole pixels, clipping it to the image and copying
 * that area through fromQImage at the source depth.
 */
#include "platform/image/ImageCrop.h"

#include <algorithm>
#include <cmath>

namespace pelmora::platform {

std::optional<Image> croppedImage(const Image& image, const Rect& rect) {
    if (image.isNull()) return std::nullopt;
    for (double v : {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height})
        if (std::isnan(v)) return std::nullopt;
    const double left = std::max(0.0, std::floor(rect.minX()));
    const double top = std::max(0.0, std::floor(rect.minY()));
    // For example, x from 2.3 to 5.1 becomes columns 2 through 5, a width of 4 pixels.
    const double right = std::min(double(image.width()), std::ceil(rect.maxX()));
    const double bottom = std::min(double(image.height()), std::ceil(rect.maxY()));
    // Written so that NaN fails the test too.
    if (!(right > left) || !(bottom > top)) return std::nullopt;
    const QRect area(int(left), int(top), int(right - left), int(bottom - top));
    // An area covering the whole image returns the image itself, which keeps its identity.
    if (area == QRect(0, 0, image.width(), image.height())) return image;
    return Image::fromQImage(image.qImage().copy(area), image.depth());
}

}  // namespace pelmora::platform
