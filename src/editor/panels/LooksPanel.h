#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "editor/panels/ToolHint.h"
#include "look/SavedLook.h"


namespace pelmora {

class DefaultLookControl;
class EditorModel;
class HintLine;
class KindBadge;
class LookTile;
class MyLooksRow;
class ToneText;
class SavedLookActions;

// The looks tool's panel. On the left every look as a one-click tile: the built-in looks in a
// grid of rows of seven and, under them, the user's own looks in their row. On the right the
// look on the shot now: its name, whether it is built in or the user's own, whether new
// screenshots open with it, and for an own look the links that save into it, rename it or
// delete it, with the key hint at the bottom. The panel owns the rename and delete dialogs.
//
// It keeps only which look a dialog is about; everything it shows is read from the model, and
// the saved looks from the store, every time the model announces a change. The density changes
// only the right column's minimum width and the hint line. Main thread only.
class LooksPanel : public QWidget {
    Q_OBJECT
public:
    LooksPanel(EditorModel& model, ToolPanelDensity density, QWidget* parent = nullptr);

    ToolPanelDensity density() const { return density_; }

    // Opens the rename dialog for the look, with its name in the field; the dialog runs once
    // the current event is done.
    void rename(const SavedLook& look);
    // Opens the delete confirmation for the look, likewise.
    void confirmDelete(const SavedLook& look);

    // The parts, for the tool card and tests.
    const std::vector<LookTile*>& gridTiles() const { return gridTiles_; }
    MyLooksRow* myLooksRow() const { return row_; }
    DefaultLookControl* defaultLookControl() const { return defaultControl_; }
    SavedLookActions* savedLookActions() const { return actions_; }
    // The actions row's fade in or out while it runs; tests step it.
    QVariantAnimation* actionsFade() const { return actionsFade_; }
    QString yoursHeader() const;
    QString currentName() const;
    QString kindText() const;
    HintLine* hintLine() const { return hint_; }
    QWidget* currentColumn() const { return right_; }

private:
    QWidget* makeLeftColumn();
    QWidget* makeRightColumn();
    // Reads the store and the model again and brings every part up to date.
    void refresh();
    void refreshChosen();
    void refreshDetails();
    // The saved-look actions fade in or out with the column's spring.
    void showActions(bool shows);
    void runRenameDialog();
    void runDeleteDialog();

    EditorModel& model_;
    ToolPanelDensity density_;
    std::optional<SavedLook> renaming_;
    std::string newName_;
    std::optional<SavedLook> deleting_;

    std::vector<LookTile*> gridTiles_;
    ToneText* yours_ = nullptr;
    MyLooksRow* row_ = nullptr;
    QWidget* right_ = nullptr;
    ToneText* name_ = nullptr;
    KindBadge* badge_ = nullptr;
    DefaultLookControl* defaultControl_ = nullptr;
    SavedLookActions* actions_ = nullptr;
    QPointer<QVariantAnimation> actionsFade_;
    HintLine* hint_ = nullptr;
};

}  // namespace pelmora
