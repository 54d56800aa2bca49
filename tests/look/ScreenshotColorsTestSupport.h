#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "look/RGBAColor.h"

namespace pelmora::testing_support {

// The grey whose relative luminance is exactly 0.18, where dark turns light; the grey one
// step below it is dark.
inline double greyOfLuminance018() {
    double grey = 0.4613561295004416;
    for (int step = 0; step < 200; ++step) {
        if (RGBAColor{grey, grey, grey, 1}.relativeLuminance() == 0.18) return grey;
        grey = std::nextafter(grey, RGBAColor{grey, grey, grey, 1}.relativeLuminance() < 0.18 ? 1.0 : 0.0);
    }
    ADD_FAILURE() << "no grey of luminance exactly 0.18 near the expected one";
    return grey;
}

}  // namespace pelmora::testing_support
