/*
 * Holds one sRGB colour space, built on the first call and shared by every caller.
 */
#include "platform/image/ColorSpace.h"

namespace pelmora::platform {

const QColorSpace& sRGBColorSpace() {
    static const QColorSpace space(QColorSpace::SRgb);
    return space;
}

}  // namespace pelmora::platform
