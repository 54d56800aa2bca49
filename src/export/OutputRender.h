#pragma once

#include <cstdint>
#include <vector>

#include "export/ExportFormat.h"
#include "export/ExportPreset.h"
#include "look/Background.h"
#include "look/BeautifySettings.h"
#include "platform/image/Image.h"

namespace pelmora {

// Turning a composition into the finished image of an output, and that image into file
// bytes. Every function is synchronous, keeps no state, may run on any thread (several at
// once) and renders with the shared render cache switched off. Failures throw RenderError;
// no partial result is handed out.

// The largest side a fixed-size output may ask for, and the README output's exact width.
inline constexpr double largestFixedOutputSide = 8000;
inline constexpr double readmeOutputWidth = 1280;

// The composition at the preset's size: a ratio renders at its scale (1 when the scale is
// not a finite number above 0), grown to its aspect; a platform or custom size renders once
// at the scale that makes the scale-1 canvas, grown to the target's aspect, as wide as the
// target, then fits it exactly onto the backdrop; README renders 1280 pixels wide. A fixed
// target that is not a whole size from 1 to 8000 pixels a side is refused: canvasTooLarge
// above 8000, contextCreationFailed otherwise.
platform::Image renderForOutput(const platform::Image& source, const BeautifySettings& settings,
                                const ExportPreset& preset);

// A bitmap of exactly width × height: the backdrop over all of it, the image scaled to fit
// and centred (offsets not rounded). Throws contextCreationFailed with the size.
platform::Image fitOnBackdrop(const platform::Image& image, const Background& backdrop,
                              double width, double height);

// The image on a bitmap `width` pixels wide and as tall as the image, on the backdrop, the
// image's left edge at the bitmap's; the image itself when it already has that width.
// Throws contextCreationFailed with the target width and the image's height.
platform::Image widenOnBackdrop(const platform::Image& image, int width, const Background& backdrop);

// The image composited onto opaque white; the image itself when every pixel is already
// opaque. Throws contextCreationFailed with the image's size.
platform::Image flattenedForJPEG(const platform::Image& image);

// The file bytes: a PNG with transparency kept, or a JPEG at quality 0.92 of the image
// flattened onto white; one pixel per point. Takes the image by value so a caller that
// moves it in lets the unflattened pixels go as soon as the flattened copy exists.
// Throws unreadableImage when the encoder gives no data.
std::vector<std::uint8_t> encodeOutput(platform::Image image, ExportFormat format);

}  // namespace pelmora
