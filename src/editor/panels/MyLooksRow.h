#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "look/SavedLook.h"

class QHBoxLayout;
class QMenu;

namespace pelmora {

class DashedAddButton;
class EditorModel;
class LookTile;
class SaveLookPopover;

namespace platform {
class Popover;
}

// The row of the user's own looks: one tile per saved look in store order, each with a menu
// to rename, update or delete it, then a button that saves the current style; with no saved
// look, one wide button instead. The row holds no list of its own: it reads the store each
// time the model announces a change of the saved looks. It is also the anchor of the
// save-look form, shown while the model's showsSaveLook is set and the row is on screen.
// Main thread only.
class MyLooksRow : public QWidget {
    Q_OBJECT
public:
    using LookAction = std::function<void(const SavedLook&)>;

    MyLooksRow(EditorModel& model, LookAction rename, LookAction remove, QWidget* parent = nullptr);
    ~MyLooksRow() override;

    // Reads the store afresh and rebuilds the tiles.
    void rebuild();

    // The tiles in store order, and the add button (the wide one when there is no tile).
    const std::vector<LookTile*>& tiles() const { return tiles_; }
    DashedAddButton* addButton() const { return add_; }
    // A new context menu for the tile at `position` (what a right click shows); the caller
    // owns it. Null outside the row.
    QMenu* makeMenu(std::size_t position);
    // The form while it is shown, else null.
    SaveLookPopover* saveForm() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showsSaveLookChanged();
    void presentSaveForm();

    EditorModel& model_;
    LookAction rename_;
    LookAction remove_;
    QHBoxLayout* layout_;
    std::vector<LookTile*> tiles_;
    std::vector<SavedLook> looks_;   // as read by the last rebuild, for the menus only
    DashedAddButton* add_ = nullptr;
    QPointer<platform::Popover> popover_;
};

}  // namespace pelmora
