#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "export/ExportFormat.h"
#include "export/ExportPreset.h"
#include "platform/geometry/Size.h"
#include "platform/image/Image.h"

namespace pelmora {

// One preview of the export sheet: the image as it would be written and its byte count.
struct ExportPreview {
    platform::Image image;
    std::int64_t bytes = 0;
};

// What the editor hands the export sheet: the starting choices and the ways back into the
// editor. Every callback is safe to call after the editor model is gone (it then does
// nothing, or answers none).
struct ExportSheetSetup {
    std::string fileName;               // with its extension
    ExportPreset preset;
    ExportFormat format = ExportFormat::png;
    bool isTransparent = false;
    std::filesystem::path quickSaveFolder;
    std::filesystem::path saveFolder;   // where the save dialog starts
    double shotAspect = 1.6;
    std::function<std::optional<platform::Size>(const ExportPreset&)> sizeFor;
    // Renders one preview in the background and hands it over on the main thread.
    std::function<void(const ExportPreset&, ExportFormat, std::function<void(std::optional<ExportPreview>)>)>
        makeOutput;
    std::function<void(const ExportPreset&)> onCopy;
    std::function<void(const std::filesystem::path&)> onChooseFolder;
};

// How the sheet ended: the size (none for an invalid custom size) and format last chosen,
// and the file chosen in the save dialog (none when cancelled anywhere).
struct ExportSheetEnd {
    std::optional<ExportPreset> preset;
    ExportFormat format = ExportFormat::png;
    std::optional<std::filesystem::path> file;
};

// Shows the export sheet on the editor's window. Main thread only.
class ExportSheetPresenter {
public:
    virtual ~ExportSheetPresenter() = default;
    // Whether there is a window to show the sheet on.
    virtual bool hasHostWindow() = 0;
    // Shows the sheet; `done` runs once when it and its save dialog have ended.
    virtual void present(ExportSheetSetup setup, std::function<void(ExportSheetEnd)> done) = 0;
};

}  // namespace pelmora
