/*
 * Resamples with Qt's smooth transformation, ignoring aspect ratio, then normalises the result to
 * 8-bit premultiplied sRGB through fromQImage.
 */
#include "platform/image/ImageScaling.h"

namespace pelmora::platform {

std::optional<Image> smoothlyScaled(const Image& image, int width, int height) {
    if (image.isNull() || width < 1 || height < 1) return std::nullopt;
    const QImage scaled = image.qImage().scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Image::fromQImage(scaled, PixelDepth::eight);
}

}  // namespace pelmora::platform
