#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QUuid>

#include "editor/model/EditorPins.h"
#include "export/OutputFailure.h"
#include "intake/PreparedShot.h"
#include "look/BeautifySettings.h"
#include "platform/image/Image.h"

namespace pelmora {

// The values the editor's intake, outputs and unsaved-work safety hand around.

// The buttons of the unsaved-work alert, in their order.
enum class DiscardChoice { exportImage, copy, discard, cancel };

// A whole stage, kept to put it back after a replacement or a clear; no history.
struct StageSnapshot {
    PreparedShot shot;
    std::optional<std::string> name;
    BeautifySettings settings;
    EditorPins pins;
    std::optional<BeautifySettings> savedSettings;
    EditorPins savedPins;
    std::optional<TiltSettings> tiltBeforeFlat;
    bool smallShotTilted = false;
};

// What a loader gives inside a background job: the decoded image and its display name.
struct LoadedImage {
    platform::Image image;
    std::optional<std::string> name;
};
using ImageLoader = std::function<std::optional<LoadedImage>()>;

// Called with nothing when an output's work succeeded, or with why it failed.
using OutputDone = std::function<void(std::optional<OutputFailure>)>;
// The work of one output: starts at once and calls `done` once, on the main thread.
using OutputWork = std::function<void(const QUuid& id, OutputDone done)>;

}  // namespace pelmora
