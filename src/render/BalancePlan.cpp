#include "render/BalancePlan.h"

#include <algorithm>
#include <cmath>

#include "platform/geometry/Rounding.h"
#include "render/QuietSample.h"
#include "render/WindowMargin.h"

namespace pelmora {

using platform::Image;
using platform::Rect;

namespace {

// Images this small have no margins worth analysing.
constexpr int smallestSide = 8;

int roundedMargin(double x) {
    return int(platform::roundedInt(x).value_or(0));
}

Rect keptRect(const EdgeCounts& cut, const Image& image) {
    return {double(cut.left), double(cut.top), double(image.width() - cut.left - cut.right),
            double(image.height() - cut.top - cut.bottom)};
}

BalancePlan cropOnlyPlan(const EdgeCounts& cut, const Image& image) {
    return {keptRect(cut, image), 0, 0, {}, true};
}

int sum(const EdgeCounts& c) { return c.left + c.right + c.top + c.bottom; }

// Whether the crop's outer lines are still mostly the fill, so padding with it continues
// the border instead of framing content.
bool cropContinuesFill(const Image& image, const Rect& crop, Pixels::Pixel fill, bool padX,
                       bool padY) {
    const auto cropped = croppedImage(image, crop);
    if (!cropped) return false;
    const auto pixels = Pixels::make(*cropped, analysisSize(*cropped, uniformAnalysisCap));
    return pixels && pixels->bordersMatch(fill, padX, padY);
}

}  // namespace

std::optional<BalancePlan> uniformPlan(const EdgeCounts& lines, const EdgeCounts& widened,
                                       Pixels::Pixel fill, bool noneFound, const Image& image) {
    const bool hasX = lines.left + lines.right > 0;
    const bool hasY = lines.top + lines.bottom > 0;
    if (!hasX && !hasY) return std::nullopt;

    // The target margin lies between 7% and 10% of the content's geometric-mean side.
    const double contentWidth = double(image.width() - lines.left - lines.right);
    const double contentHeight = double(image.height() - lines.top - lines.bottom);
    const double side = std::sqrt(contentWidth * contentHeight);
    const int low = roundedMargin(0.07 * side);
    const int high = roundedMargin(0.1 * side);

    const int commonX = std::min(widened.left, widened.right);
    const int commonY = std::min(widened.top, widened.bottom);
    const int keepX = std::min(commonX, high);
    const int keepY = std::min(commonY, high);
    // The crop uses the confirmed counts, so a border found only by widening is never cut.
    const EdgeCounts cut{std::max(0, lines.left - keepX), std::max(0, lines.right - keepX),
                         std::max(0, lines.top - keepY), std::max(0, lines.bottom - keepY)};
    const int shortX = hasX ? std::max(0, low - commonX) : 0;
    const int shortY = hasY ? std::max(0, low - commonY) : 0;

    if (shortX + shortY > 0 && !noneFound && fill.alpha == 255) {
        const Rect crop = keptRect(cut, image);
        if (cropContinuesFill(image, crop, fill, shortX != 0, shortY != 0)) {
            const RGBAColor colour{fill.red / 255.0, fill.green / 255.0,
                                           fill.blue / 255.0, 1};
            return BalancePlan{crop, shortX, shortY, colour, false};
        }
    }
    if (sum(cut) <= 0) return std::nullopt;
    return cropOnlyPlan(cut, image);
}

std::optional<BalancePlan> quietPlan(const Image& image) {
    const AnalysisSize size = analysisSize(image, quietAnalysisCap);
    const auto sample = QuietSample::make(image, size.width, size.height);
    if (!sample) return std::nullopt;
    EdgeCounts trims = sourceLines(sample->trims(), size.scale);
    if (leavesTooLittle(trims, image.width(), image.height())) return std::nullopt;
    const int commonX = std::min(trims.left, trims.right);
    const int commonY = std::min(trims.top, trims.bottom);
    trims = {std::max(0, trims.left - commonX), std::max(0, trims.right - commonX),
             std::max(0, trims.top - commonY), std::max(0, trims.bottom - commonY)};
    if (sum(trims) <= 0) return std::nullopt;
    return cropOnlyPlan(trims, image);
}

std::optional<BalancePlan> balancePlan(const Image& image) {
    if (image.isNull() || image.width() < smallestSide || image.height() < smallestSide) {
        return std::nullopt;
    }
    // A window captured with its own see-through shadow keeps only the window: any margin
    // left round it would be framed as if it were part of the shot.
    if (const auto window = opaqueWindowRect(image)) return BalancePlan{*window, 0, 0, {}, true};
    const AnalysisSize size = analysisSize(image, uniformAnalysisCap);
    const auto pixels = Pixels::make(image, size);
    if (!pixels) return std::nullopt;
    const Pixels::Border border = pixels->findBorder();
    const EdgeCounts lines = sourceLines(border.lines, size.scale);
    // Borders that would leave almost nothing mean the picture is mostly one colour: leave
    // it alone rather than look for a quieter border in it.
    if (leavesTooLittle(lines, image.width(), image.height())) return std::nullopt;
    const EdgeCounts widened =
        border.noneFound ? lines
                         : sourceLines(pixels->widenBorder(border.lines, border.fill), size.scale);
    if (auto plan = uniformPlan(lines, widened, border.fill, border.noneFound, image)) return plan;
    return quietPlan(image);
}

}  // namespace pelmora
