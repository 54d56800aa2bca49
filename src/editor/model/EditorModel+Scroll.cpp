// Scrolling and Space step through the choices of the chosen tool; scrolling turns a stream
// of small deltas into whole steps. Choosing a frame style lives here too.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "editor/model/EditorModel.h"
#include "look/AnglePreset.h"
#include "look/FrameStyle.h"

namespace pelmora {

namespace {

using namespace std::chrono_literals;

constexpr double unitsPerStep = 10;   // one wheel notch
constexpr auto gesturePause = 200ms;  // a longer pause starts a new gesture
constexpr double paddingPerUnit = 0.0015;
// No real event scrolls further than this at once; an absurd delta must not run thousands
// of steps, each with its own undo step and toast.
constexpr double maximumStepDelta = 1000;

std::string_view frameName(FrameStyle style) {
    switch (style) {
        case FrameStyle::none: return "None";
        case FrameStyle::window: return "Window";
        case FrameStyle::browser: return "Browser";
        case FrameStyle::stack: return "Stack";
        case FrameStyle::glass: return "Glass";
    }
    return "None";
}

}  // namespace

void EditorModel::handleScroll(double delta, bool isMomentum) {
    if (!std::isfinite(delta)) return;
    if (tool_ == EditorTool::focus) {
        // Momentum counts here: the area keeps growing or shrinking as the scroll coasts.
        scaleFocus(std::exp(0.01 * delta));
        return;
    }
    if (tool_ == EditorTool::color || tool_ == EditorTool::frame) {
        const auto steps = scrollSteps(isMomentum, delta);
        if (!steps || *steps == 0) return;
        const bool backward = *steps < 0;
        for (qint64 i = 0; i < std::abs(*steps); ++i) {
            if (tool_ == EditorTool::color) {
                stepBackdrop(backward);
            } else {
                stepFrame(!backward);
            }
        }
        return;
    }
    // Scrolling the padding joins one undo step while the events keep coming.
    const double padding = settings_.padding + paddingPerUnit * delta;
    auto changed = settings_;
    changed.padding = std::isfinite(padding) ? std::clamp(padding, 0.0, 1.0) : 0.0;
    setSettings(changed);
    scheduleRender(true, false);
}

std::optional<qint64> EditorModel::scrollSteps(bool isMomentum, double delta) {
    if (isMomentum) return std::nullopt;
    if (!std::isfinite(delta)) return std::nullopt;
    delta = std::clamp(delta, -maximumStepDelta, maximumStepDelta);

    const auto now = services_.clock->steadyNow();
    double scrolled = scrolledSinceStep_;
    if (lastScrollAt_ && now - *lastScrollAt_ > gesturePause) scrolled = 0;
    setLastScrollAt(now);
    // A change of direction starts afresh.
    if (scrolled != 0 && (scrolled < 0) != (delta < 0)) scrolled = 0;
    scrolled += delta;

    const auto steps = qint64(std::trunc(scrolled / unitsPerStep));
    if (steps != 0) scrolled -= unitsPerStep * double(steps);
    setScrolledSinceStep(scrolled);
    if (steps == 0) return std::nullopt;
    return steps;
}

void EditorModel::stepWithinTool(bool backward) {
    if (tool_ == EditorTool::color) {
        stepBackdrop(backward);
    } else if (tool_ == EditorTool::frame) {
        stepFrame(!backward);
    } else if (tool_ == EditorTool::angle) {
        const auto count = qint64(AnglePreset::all().size());
        // Held within the table whatever index a restored state carried.
        const qint64 current = ((anglePresetIndex_ % count) + count) % count;
        chooseAnglePreset((current + (backward ? -1 : 1) + count) % count);
    } else {
        stepLook(backward);
        auto guidance = guidance_;
        guidance.tip.reset();
        setGuidance(guidance);
    }
}

bool EditorModel::spaceStepsLooks() const {
    return tool_ != EditorTool::color && tool_ != EditorTool::frame && tool_ != EditorTool::angle;
}

void EditorModel::stepFrame(bool forward) {
    constexpr auto count = qint64(allFrameStyles.size());
    const auto at = std::find(allFrameStyles.begin(), allFrameStyles.end(), settings_.frame);
    const auto position = at == allFrameStyles.end() ? 0 : qint64(at - allFrameStyles.begin());
    chooseFrame(allFrameStyles[std::size_t((position + (forward ? 1 : -1) + count) % count)]);
}

void EditorModel::chooseFrame(FrameStyle style) {
    auto changed = settings_;
    changed.frame = style;
    setSettings(changed);
    commitHistoryStep();
    scheduleRender(false, false);
    showToast(EditorToast::plain(std::string(frameName(style))));
}

}  // namespace pelmora
