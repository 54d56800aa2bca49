#include "render/RenderRequest.h"

#include <algorithm>
#include <cmath>

#include "render/RenderError.h"
#include "render/RenderLayout.h"

namespace pelmora {

using platform::Size;

namespace {

constexpr double smallestScale = 0.1;
constexpr double largestScale = 2;

double limited(double scale) { return std::clamp(scale, smallestScale, largestScale); }

}  // namespace

double RenderRequest::fitScale(const BeautifySettings& settings) const {
    Size canvas;
    try {
        canvas = RenderLayout::naturalCanvas(source.size(), settings, 1);
    } catch (const RenderError&) {
        return 1;   // the render reports the empty source itself
    }
    if (std::isnan(canvas.width) || std::isnan(canvas.height) ||
        canvas.width > RenderLayout::canvasLimit || canvas.height > RenderLayout::canvasLimit) {
        return 1;
    }
    const double byWidth = canvas.width > 1 ? bounds.width / canvas.width : bounds.width;
    const double byHeight = canvas.height > 1 ? bounds.height / canvas.height : bounds.height;
    // A NaN on either side makes the fit unknown rather than letting the other side win.
    if (std::isnan(byWidth) || std::isnan(byHeight)) return 1;
    const double fit = std::min(byWidth, byHeight);
    if (!std::isfinite(fit) || fit < 0) return 1;
    return fit;
}

double RenderRequest::scale() const {
    const double fit = fitScale(settings);
    if (!keepsShotSize) return limited(fit);

    BeautifySettings shotOnly = settings;
    shotOnly.padding = 0;
    shotOnly.shadow = {0, 0, 0};
    const double fit2 = fitScale(shotOnly);
    if (fit2 > 2 * fit) {
        // The smallest whole power of √2 not below fit, kept in doubles: a fit of 0 gives
        // ln 0 = -inf and a step of 0, never an integer conversion.
        const double step = std::pow(scaleStep, std::ceil(std::log(fit) / std::log(scaleStep)));
        return limited(std::min(step, fit2));
    }
    return limited(fit2);
}

}  // namespace pelmora
