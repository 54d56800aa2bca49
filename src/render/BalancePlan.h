#pragma once

#include <optional>

#include "platform/image/Image.h"
#include "look/RGBAColor.h"
#include "platform/geometry/Rect.h"
#include "render/EdgeAnalysis.h"
#include "render/Pixels.h"

namespace pelmora {

// How edge balancing changes a screenshot, in source pixels: the part to keep and, when
// its border is one flat opaque colour, how much of that colour to add on each side.
struct BalancePlan {
    // The part of the source to keep: whole pixels, origin at the top-left, y downwards.
    platform::Rect cropRect;
    // Columns added on the left and again on the right; rows on the top and the bottom.
    int padX = 0;
    int padY = 0;
    // Opaque in a padding plan; all zero in a crop-only plan.
    RGBAColor fill;
    bool cropOnly = true;

    bool operator==(const BalancePlan&) const = default;
};

// Long sides of the analysis copies: the uniform stage and its check of the crop, and the
// quiet stage.
inline constexpr int uniformAnalysisCap = 1024;
inline constexpr int quietAnalysisCap = 512;

// The plan for a screenshot: a window captured in a see-through margin of its own is
// trimmed to the window; otherwise a flat border first, a quiet one when no flat border
// gave a plan. Nothing when the image should stay as it is.
std::optional<BalancePlan> balancePlan(const platform::Image& image);

// The plan of the flat-border stage from its mapped line counts: `lines` as confirmed,
// `widened` after rescanning the empty sides; nothing when there is nothing to do.
std::optional<BalancePlan> uniformPlan(const EdgeCounts& lines, const EdgeCounts& widened,
                                       Pixels::Pixel fill, bool noneFound,
                                       const platform::Image& image);

// The plan of the quiet-border stage: a crop that trims the wider side of each axis.
std::optional<BalancePlan> quietPlan(const platform::Image& image);

}  // namespace pelmora
