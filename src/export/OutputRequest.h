#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "export/EncodedOutput.h"
#include "export/ExportFormat.h"
#include "export/ExportPreset.h"
#include "export/OutputFailure.h"
#include "look/BeautifySettings.h"
#include "platform/image/Image.h"

class QObject;

namespace pelmora {

namespace platform {
class TaskRunner;
}

// Everything one output needs, captured from the editor when the user asks for it, so later
// edits, another screenshot or a closed window change nothing in what is made. The source
// is shared, never changed; the rest are values. Equal when the source is the same object
// and the other fields are equal.
struct OutputRequest {
    platform::Image source;
    BeautifySettings settings;
    ExportPreset preset;
    ExportFormat format = ExportFormat::png;

    bool operator==(const OutputRequest& other) const;

    // Renders and encodes on the calling thread. Throws RenderError.
    EncodedOutput encoded() const;

    // Renders and encodes in a detached job at user-initiated priority, then hands the
    // outcome to `done` on the main thread while `context` lives. The job owns a copy of
    // the request and is never cancelled.
    void encode(platform::TaskRunner& runner, QObject* context,
                std::function<void(OutputResult<EncodedOutput>)> done) const;

    // Renders, encodes and writes the bytes atomically to `file` in a detached job at
    // user-initiated priority, replacing a file there; `done` gets nothing on success or
    // the failure, on the main thread while `context` lives. Nothing is written when the
    // render or the encoding fails; a failed write keeps the file that was there.
    void write(platform::TaskRunner& runner, QObject* context, std::filesystem::path file,
               std::function<void(std::optional<OutputFailure>)> done) const;
};

}  // namespace pelmora
