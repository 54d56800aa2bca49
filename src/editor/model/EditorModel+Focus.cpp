// The focus area: switched on and off, given a strength, placed and reshaped from drags on
// the stage, and resized by scrolling. A drag's live changes make one undo step with its end.
#include <algorithm>
#include <cmath>

#include "editor/model/EditorModel.h"
#include "render/RenderError.h"

namespace pelmora {

namespace {

// The strength an area gets when it is placed while the focus is off.
constexpr double placedStrength = 0.6;

double unitClamped(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

}  // namespace

std::optional<RenderLayout> EditorModel::currentLayout() const {
    if (!source_) return std::nullopt;
    try {
        return RenderLayout(*source_, settings_, 1);
    } catch (const RenderError&) {
        return std::nullopt;   // an unusable shot, or a canvas past the limit
    }
}

void EditorModel::endGesture() { commitHistoryStep(); }

void EditorModel::setFocusEnabled(bool on) {
    if (!on) {
        setIsFocusArmed(false);
        clearFocus();
        return;
    }
    if (settings_.focus.strength > 0) return;
    const auto untouched = FocusSettings::off();
    const auto& f = settings_.focus;
    if (f.x == untouched.x && f.y == untouched.y && f.width == untouched.width &&
        f.height == untouched.height) {
        // Nothing to show yet: the user draws the area first.
        setIsFocusArmed(true);
        return;
    }
    setFocusLevel(FocusSettings::Level::medium);
}

void EditorModel::setFocusLevel(FocusSettings::Level level) {
    const double strength = FocusSettings::levelStrength(level);
    if (settings_.focus.strength == strength) return;
    auto next = settings_;
    next.focus.strength = strength;
    setSettings(next);
    commitHistoryStep();
    scheduleRender(false, false);
}

void EditorModel::setFocusArea(double x, double y, bool live) {
    auto next = settings_;
    next.focus.x = unitClamped(x);
    setSettings(next);
    next.focus.y = unitClamped(y);
    setSettings(next);
    setIsFocusArmed(false);
    if (settings_.focus.strength <= 0) {
        next.focus.strength = placedStrength;
        setSettings(next);
    }
    if (!live) commitHistoryStep();
    scheduleRender(live, false);
}

void EditorModel::setFocus(FocusSettings focus, bool live) {
    if (focus.shape == FocusSettings::Shape::circle) {
        // Round on screen: as large as the larger drawn side, no larger than the shot.
        if (const auto layout = currentLayout()) {
            const double w = layout->screenRect.width();
            const double h = layout->screenRect.height();
            if (w > 0 && h > 0) {
                const double d = std::min({w, h, std::max(focus.width * w, focus.height * h)});
                focus.width = d / w;
                focus.height = d / h;
            }
        }
    }
    // Held to the limits every render applies, so an area dragged far off the shot, or a
    // value that is not finite, is never stored.
    focus = focus.clamped();
    if (focus.strength <= 0) focus.strength = placedStrength;
    auto next = settings_;
    next.focus = focus;
    setSettings(next);
    setIsFocusArmed(false);
    if (!live) commitHistoryStep();
    scheduleRender(live, false);
}

void EditorModel::setFocusShape(FocusSettings::Shape shape) {
    if (shape == settings_.focus.shape) return;
    auto focus = settings_.focus;
    focus.shape = shape;
    setFocus(focus, false);
}

void EditorModel::scaleFocus(double factor) {
    const auto scaled = settings_.focus.scaled(factor);
    if (scaled == settings_.focus) return;
    // No commit: a burst of scroll steps joins one undo step through the coalescing window.
    auto next = settings_;
    next.focus = scaled;
    setSettings(next);
    scheduleRender(true, false);
}

void EditorModel::clearFocus() {
    if (settings_.focus.strength <= 0) return;
    commitHistoryStep();
    auto next = settings_;
    next.focus.strength = 0;
    setSettings(next);
    commitHistoryStep();
    scheduleRender(false, false);
    showToast(EditorToast::plain("Sharp"));
}

}  // namespace pelmora
