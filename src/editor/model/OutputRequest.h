#pragma once

#include "editor/model/EditorPins.h"
#include "editor/model/ExportFormat.h"
#include "editor/model/ExportPreset.h"
#include "look/BeautifySettings.h"
#include "platform/image/Image.h"

namespace pelmora {

// Everything one output (copy, export, quick save) needs, captured from the editor when it
// starts. The source is the shot object itself: whether an output covers the stage's work
// is decided by identity.
struct OutputRequest {
    platform::Image source;
    BeautifySettings settings;
    ExportPreset preset;
    ExportFormat format = ExportFormat::png;
    EditorPins pins;
};

}  // namespace pelmora
