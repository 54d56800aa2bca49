#pragma once

#include <QColorSpace>

namespace pelmora::platform {

// The sRGB colour space every bitmap here is tagged with; made once, on first use, and
// only read afterwards, so any thread may ask for it.
const QColorSpace& sRGBColorSpace();

}  // namespace pelmora::platform
