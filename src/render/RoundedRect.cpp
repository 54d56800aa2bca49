#include "render/RoundedRect.h"

#include <algorithm>

namespace pelmora {

RoundedRect RoundedRect::fitting(const platform::Rect& rect, double radius) {
    const double limited = std::min({radius, rect.width() / 2, rect.height() / 2});
    return {rect, limited > 0 ? limited : 0};
}

}  // namespace pelmora
