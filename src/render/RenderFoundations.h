#pragma once

#include <QColorSpace>

#include "platform/filters/FilterContext.h"

// What every render stage shares: the colour space of render bitmaps and the one filter
// context. Both are made once, on first use, safely against concurrent first use.
namespace pelmora {

const QColorSpace& renderColorSpace();
platform::FilterContext& sharedFilterContext();

}  // namespace pelmora
