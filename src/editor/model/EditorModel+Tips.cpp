// The tips walkthrough: each new shot shows the space-key tip at once and three callouts
// five seconds apart. Which three rotates from one walkthrough to the next, and the place
// in the rotation is kept in the app defaults, so it carries on across launches.
#include <array>

#include "editor/model/EditorModel.h"
#include "platform/store/Defaults.h"

namespace pelmora {

namespace {

constexpr std::array<EditorTip, 4> callouts{EditorTip::tools, EditorTip::tilt, EditorTip::copy,
                                            EditorTip::depth};
constexpr std::string_view tipNextKey = "tip.next";

}  // namespace

std::vector<EditorTip> EditorModel::nextTips() {
    const auto count = std::int64_t(callouts.size());
    const std::int64_t stored = services_.appDefaults->integer(tipNextKey).value_or(0);
    const std::int64_t start = ((stored % count) + count) % count;
    std::vector<EditorTip> tips;
    for (std::int64_t i = 0; i < 3; ++i) tips.push_back(callouts[std::size_t((start + i) % count)]);
    services_.appDefaults->set(tipNextKey, std::int64_t((start + 3) % count));
    return tips;
}

void EditorModel::startTips() {
    auto guidance = guidance_;
    if (!guidance.isOnScreen) {
        guidance.hasTipsWaiting = true;
        setGuidance(guidance);
        return;
    }
    const auto tips = nextTips();
    guidance.hasTipsWaiting = false;
    guidance.tip = EditorTip::space;
    guidance.walkthrough += 1;
    guidance.callout = tips.front();
    setGuidance(guidance);

    continueTips(guidance.walkthrough, {tips[1], tips[2], std::nullopt});
}

// After the interval shows the first of the remaining callouts, then goes on with the rest.
// A newer walkthrough, or a callout taken away meanwhile, ends it at its next step.
void EditorModel::continueTips(std::int64_t walkthrough, std::vector<std::optional<EditorTip>> steps) {
    if (steps.empty()) return;
    std::weak_ptr<bool> alive = alive_;
    services_.scheduler->after(tipInterval, [this, alive, walkthrough, steps = std::move(steps)] {
        if (alive.expired()) return;
        if (guidance_.walkthrough != walkthrough || !guidance_.callout) return;
        auto next = guidance_;
        next.callout = steps.front();
        setGuidance(next);
        continueTips(walkthrough, {steps.begin() + 1, steps.end()});
    });
}

void EditorModel::editorDidAppear() {
    auto guidance = guidance_;
    guidance.isOnScreen = true;
    setGuidance(guidance);
    if (guidance_.hasTipsWaiting) startTips();
}

void EditorModel::editorDidDisappear(bool keep) {
    auto guidance = guidance_;
    guidance.isOnScreen = false;
    if (keep) {
        if (guidance.callout || guidance.tip) {
            guidance.callout.reset();
            guidance.walkthrough += 1;   // the running walkthrough stops
            guidance.hasTipsWaiting = true;
        }
    } else {
        guidance.hasTipsWaiting = false;
    }
    setGuidance(guidance);
}

}  // namespace pelmora
