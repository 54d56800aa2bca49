#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "look/SavedLook.h"

namespace pelmora {

class EditorModel;
class LinkButton;

// The links under a saved look's details: rename it, delete it, and while the screen differs
// from the look, save what is on screen into it. Renaming and deleting go to the two actions
// handed in (the panel's dialogs); saving goes to the model. Main thread only.
class SavedLookActions : public QWidget {
    Q_OBJECT
public:
    using LookAction = std::function<void(const SavedLook&)>;

    SavedLookActions(EditorModel& model, LookAction rename, LookAction remove, QWidget* parent = nullptr);

    // The look the links act on; none hides nothing by itself (the panel hides the row).
    void setLook(std::optional<SavedLook> look);
    const std::optional<SavedLook>& look() const { return look_; }
    // Shows "Save changes" exactly while the screen no longer matches the look.
    void refreshChanged();

    LinkButton* renameButton() const { return rename_; }
    LinkButton* deleteButton() const { return delete_; }
    LinkButton* saveChangesButton() const { return saveChanges_; }
    bool showsSaveChanges() const;

private:
    EditorModel& model_;
    LookAction renameAction_;
    LookAction removeAction_;
    std::optional<SavedLook> look_;
    LinkButton* rename_;
    LinkButton* delete_;
    LinkButton* saveChanges_;
};

}  // namespace pelmora
