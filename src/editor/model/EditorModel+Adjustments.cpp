// The Adjust tool's own decisions: whether the five adjust values still equal the look's,
// putting them back as one step, and the border's width, colour and edge matching.
#include <algorithm>
#include <cmath>

#include <QColor>

#include "editor/model/EditorModel.h"
#include "look/Look.h"

namespace pelmora {

namespace {

constexpr double maximumBorderWidth = 0.12;
constexpr double matchedEdgeBorderWidth = 0.025;
// Two colours whose lumas lie closer than this don't tell a border from its backdrop.
constexpr double minimumBorderContrast = 0.12;
constexpr RGBAColor darkSlate{0.13, 0.13, 0.15, 1};
constexpr RGBAColor white{1, 1, 1, 1};

// Luma on the stored sRGB values, not linearised: a quick read of how light a colour looks.
double luma(const RGBAColor& c) { return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue; }

// A border colour that stands out against the backdrop: the current one when it already
// does or when the backdrop is transparent, else dark slate on light backdrops and white on dark.
RGBAColor contrastingBorderColor(const Background& backdrop, const RGBAColor& current) {
    const auto behind = backdrop.representativeColor();
    if (!behind) return current;
    const double backdropLuma = luma(*behind);
    if (std::abs(backdropLuma - luma(current)) >= minimumBorderContrast) return current;
    return backdropLuma > 0.5 ? darkSlate : white;
}

}  // namespace

bool EditorModel::adjustmentsDifferFromLook() const {
    const Look look = currentLook();
    const BeautifySettings& s = settings_;
    return s.padding != look.padding || s.cornerRadius != look.cornerRadius || s.shadow != look.shadow ||
           s.light != look.light || s.inset != look.inset;
}

void EditorModel::resetAdjustments() {
    if (!adjustmentsDifferFromLook()) return;
    const Look look = currentLook();
    commitHistoryStep();
    // Five writes a moment apart: the history joins them into one step.
    auto changed = settings_;
    changed.padding = look.padding;
    setSettings(changed);
    changed.cornerRadius = look.cornerRadius;
    setSettings(changed);
    changed.shadow = look.shadow;
    setSettings(changed);
    changed.light = look.light;
    setSettings(changed);
    changed.inset = look.inset;
    setSettings(changed);
    commitHistoryStep();
    scheduleRender(false, false);
    showToast(EditorToast::plain("Back to " + look.name));
}

void EditorModel::setBorderWidth(double width) {
    const double previous = settings_.inset.width;
    auto changed = settings_;
    changed.inset.width = std::isfinite(width) ? std::clamp(width, 0.0, maximumBorderWidth) : 0.0;
    setSettings(changed);
    if (previous == 0 && width > 0) {
        changed.inset.color = contrastingBorderColor(settings_.background, settings_.inset.color);
        setSettings(changed);
    }
    scheduleRender(true, false);
}

void EditorModel::setBorderColor(const QColor& color) {
    if (!color.isValid()) return;
    const QColor rgb = color.toRgb();
    auto changed = settings_;
    changed.inset.matchesEdge = false;
    setSettings(changed);
    changed.inset.color = {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    setSettings(changed);
    scheduleRender(false, false);
}

void EditorModel::setBorderMatchesEdge(bool on) {
    auto changed = settings_;
    changed.inset.matchesEdge = on;
    setSettings(changed);
    if (on && settings_.inset.width == 0) {
        changed.inset.width = matchedEdgeBorderWidth;
        setSettings(changed);
    }
    scheduleRender(false, false);
}

}  // namespace pelmora
