/*
 * Builds gradient stops evenly spaced from 0 to 1, one per colour; a single colour is repeated at
 * both ends, and three colours land at 0, 0.5 and 1.
 */
#include "platform/graphics/Gradient.h"

namespace pelmora::platform {

Gradient Gradient::evenlySpaced(const std::vector<Color>& colors) {
    Gradient gradient;
    if (colors.empty()) return gradient;
    if (colors.size() == 1) {
        gradient.stops = {{0, colors[0]}, {1, colors[0]}};
        return gradient;
    }
    const double last = double(colors.size() - 1);
    for (std::size_t i = 0; i < colors.size(); ++i) gradient.stops.push_back({double(i) / last, colors[i]});
    return gradient;
}

}  // namespace pelmora::platform
