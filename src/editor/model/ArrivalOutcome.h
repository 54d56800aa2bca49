#pragma once

#include <optional>
#include <string>

#include "intake/PreparedShot.h"

namespace pelmora {

// How the preparation of one arriving image ended, judged on the main thread against the
// arrival numbers: still the newest and decoded (ready, with the shot and its name), still
// the newest but unreadable, overtaken by a newer arrival, or cancelled.
struct ArrivalOutcome {
    enum class Kind { ready, unreadable, superseded, cancelled };
    Kind kind = Kind::unreadable;
    std::optional<PreparedShot> shot;    // only when ready
    std::optional<std::string> name;     // only when ready; none for pasted image data
    // It waited for the stage (under the export sheet or a question) that had work at risk
    // when it came: its landing keeps that work for "Undo" (EditorModel::loadNewerShot).
    bool cameOverWorkAtRisk = false;

    static ArrivalOutcome ready(PreparedShot shot, std::optional<std::string> name) {
        return {Kind::ready, std::move(shot), std::move(name), false};
    }
    static ArrivalOutcome of(Kind kind) { return {kind, std::nullopt, std::nullopt, false}; }
};

}  // namespace pelmora
