#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "platform/ui/Popover.h"

namespace pelmora {

namespace platform {
class ScrollColumn;
}  // namespace platform

class ExportPreviewBox;
class ExportSheetModel;
class ExportSizePicker;
class PillGroup;
class ProminentButton;
class SheetLink;
class SheetText;

// The export sheet: a preview of the output at the chosen size with its pixel size and file
// size, the size, scale and format controls, the folder quick save writes into, and Copy,
// Cancel and Save…. Everything it shows belongs to its model; Cancel and Save… only run the
// actions they were given. Escape cancels; Return saves while the size is valid. Its wish is
// as tall as its content; given less height, the button row stays whole at the bottom, the
// preview gives up height first, down to its least, and then what is above the row scrolls.
class ExportSheet : public QWidget {
    Q_OBJECT
public:
    // Makes the form that saves the current style as a look, calling `done` when it is
    // finished with; none leaves the save-look link out.
    using SaveLookForm = std::function<QWidget*(std::function<void()> done)>;

    static constexpr double sheetWidth = 520;
    static constexpr double padding = 20;
    static constexpr double labelWidth = 52;

    ExportSheet(ExportSheetModel& model, std::function<void()> onCancel, std::function<void()> onSave,
                SaveLookForm saveLookForm = {}, QWidget* parent = nullptr);

    // What stands above the button row; it scrolls where the sheet is too short for it.
    platform::ScrollColumn* body() const { return body_; }
    ExportPreviewBox* previewBox() const { return previewBox_; }
    ExportSizePicker* sizePicker() const { return picker_; }
    SheetText* pixelSizeLine() const { return pixelSize_; }
    SheetText* formatSizeLine() const { return formatSize_; }
    SheetText* invalidSizeLine() const { return invalidSize_; }
    PillGroup* scalePills() const { return scalePills_; }
    SheetText* scaleCaption() const { return scaleCaption_; }
    PillGroup* formatPills() const { return formatPills_; }
    SheetText* flatteningNotice() const { return notice_; }
    SheetText* folderLine() const { return folderLine_; }
    SheetLink* changeFolderLink() const { return changeFolder_; }
    SheetLink* saveLookLink() const { return saveLook_; }
    ProminentButton* copyButton() const { return copy_; }
    ProminentButton* cancelButton() const { return cancel_; }
    ProminentButton* saveButton() const { return save_; }
    bool showsSaveLook() const { return showsSaveLook_; }
    platform::Popover* saveLookPopover() const { return popover_; }

    // Opens or closes the save-look form's popover below its link.
    void setShowsSaveLook(bool shows);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildSettings(QWidget* body);
    QWidget* buildButtons(QWidget* footer);
    void syncSizeLine();
    void syncScale();
    void syncFormat();
    void syncFolder();
    void syncCopied();
    void syncValidity();

    ExportSheetModel& model_;
    std::function<void()> onCancel_;
    std::function<void()> onSave_;
    SaveLookForm saveLookForm_;
    bool showsSaveLook_ = false;

    platform::ScrollColumn* body_ = nullptr;
    ExportPreviewBox* previewBox_ = nullptr;
    ExportSizePicker* picker_ = nullptr;
    QWidget* sizeLine_ = nullptr;
    SheetText* pixelSize_ = nullptr;
    SheetText* dot_ = nullptr;
    SheetText* formatSize_ = nullptr;
    SheetText* invalidSize_ = nullptr;
    PillGroup* scalePills_ = nullptr;
    SheetText* scaleCaption_ = nullptr;
    PillGroup* formatPills_ = nullptr;
    SheetText* notice_ = nullptr;
    SheetText* folderLine_ = nullptr;
    SheetLink* changeFolder_ = nullptr;
    SheetLink* saveLook_ = nullptr;
    ProminentButton* copy_ = nullptr;
    ProminentButton* cancel_ = nullptr;
    ProminentButton* save_ = nullptr;
    QPointer<platform::Popover> popover_;
};

}  // namespace pelmora
