#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include <QObject>

#include "editor/model/ExportSheetPresenter.h"
#include "export/ExportFormat.h"
#include "sheet/ExportSizeChoice.h"
#include "platform/geometry/Size.h"
#include "platform/image/Image.h"
#include "platform/tasks/Scheduler.h"

namespace pelmora {

namespace platform {
class FileDialogs;
}

// The preview on show: the output image and whether a checkerboard goes behind it (a PNG
// of a transparent backdrop).
struct ExportSheetPreview {
    platform::Image image;
    bool checkerboard = false;
};

// The state behind the export sheet: the size choice, the format, a live preview of the
// exact output with the byte count of its file, the quick-save folder and the short-lived
// "Copied" mark. It knows the editor only through the setup's callbacks. Every change of size
// or format asks for a new preview; results arrive on the main thread and only the newest
// request's result is shown. Main thread only.
class ExportSheetModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        platform::Scheduler* scheduler = nullptr;   // clears the Copied mark
        platform::FileDialogs* dialogs = nullptr;   // the folder chooser
    };

    static constexpr std::chrono::milliseconds copiedDuration{1600};

    // Takes the callbacks, the choice made from the setup's preset and its format; shows
    // nothing until the first refresh.
    ExportSheetModel(const ExportSheetSetup& setup, Services services, QObject* parent = nullptr);
    ~ExportSheetModel() override;

    ExportSizeChoice& choice() { return *choice_; }
    const ExportSizeChoice& choice() const { return *choice_; }

    ExportFormat format() const { return format_; }
    // Stores the format, tells `onFormatChange` and refreshes the preview, also when it is
    // the format already chosen.
    void setFormat(ExportFormat value);
    void setOnFormatChange(std::function<void()> callback) { onFormatChange_ = std::move(callback); }

    bool isTransparent() const { return isTransparent_; }
    double shotAspect() const { return shotAspect_; }
    const std::optional<ExportSheetPreview>& preview() const { return preview_; }
    // Counts the previews shown; a new value means a new picture.
    int previewID() const { return previewID_; }
    std::optional<platform::Size> targetSize() const { return targetSize_; }
    // The size of the encoded file of the preview on show; none while a new one renders.
    std::optional<std::int64_t> bytes() const { return bytes_; }
    bool isRendering() const { return isRendering_; }
    bool copied() const { return copied_; }
    const std::filesystem::path& quickSaveFolder() const { return quickSaveFolder_; }
    void setQuickSaveFolder(std::filesystem::path folder);

    // Asks for a preview of the current choice and format. An invalid custom size asks for
    // nothing and keeps the last preview.
    void refresh();
    // Copies the image at the chosen size and shows "Copied" until 1.6 s after the latest copy.
    void copy();
    // Lets the user pick the folder that quick save writes into; cancelling changes nothing.
    void chooseQuickSaveFolder();

signals:
    void formatChanged();
    void previewChanged();
    void targetSizeChanged();
    void bytesChanged();
    void isRenderingChanged();
    void copiedChanged();
    void quickSaveFolderChanged();

private:
    void showOutput(std::optional<ExportPreview> output, std::int64_t generation, ExportFormat format);
    void setBytes(std::optional<std::int64_t> value);
    void setRendering(bool value);
    void setTargetSize(std::optional<platform::Size> value);
    void setCopied(bool value);

    ExportSizeChoice* choice_;
    ExportFormat format_;
    bool isTransparent_;
    std::optional<ExportSheetPreview> preview_;
    int previewID_ = 0;
    std::optional<platform::Size> targetSize_;
    std::optional<std::int64_t> bytes_;
    bool isRendering_ = false;
    double shotAspect_;
    bool copied_ = false;
    std::filesystem::path quickSaveFolder_;
    std::function<void()> onFormatChange_;
    std::function<std::optional<platform::Size>(const ExportPreset&)> sizeFor_;
    decltype(ExportSheetSetup::makeOutput) makeOutput_;
    std::function<void(const ExportPreset&)> onCopy_;
    std::function<void(const std::filesystem::path&)> onChooseFolder_;
    std::int64_t generation_ = 0;
    platform::ScheduledCall copiedReset_;
    Services services_;
};

}  // namespace pelmora
