#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace pelmora {

class EditorModel;
class LookTile;
class ToneText;
class ProminentButton;

// The small form that saves the current style as one of the user's own looks: a name, and
// when five looks are saved already, the one to replace. It collects; the model's saveLook
// stores. Whoever opens it hosts it (in a popover, say) and passes `done`, which must close
// that host; the form calls it after Cancel and after a successful save, never twice for one
// save. Make a new form for every showing: each time it is shown it proposes the model's
// suggested name and takes the keyboard focus. Main thread only.
class SaveLookPopover : public QWidget {
    Q_OBJECT
public:
    SaveLookPopover(EditorModel& model, std::function<void()> done, QWidget* parent = nullptr);

    QString name() const;
    void setName(const QString& name);
    // The id of the saved look chosen for replacement; none until a tile is clicked.
    const std::optional<std::string>& replacing() const { return replacing_; }
    void chooseReplacement(const std::string& id);

    // Whether the main button is enabled: a name that stays non-empty once cleaned, and a
    // look chosen when five are saved. Reads the store afresh.
    bool canSave() const;
    // Saves when it can; on success runs `done`, on failure leaves the form as it was.
    void save();
    // Runs `done` without saving.
    void cancel();

    // The parts, for hosts and tests.
    QLineEdit* nameField() const { return nameField_; }
    QAbstractButton* mainButton() const;
    QAbstractButton* cancelButton() const;
    // The tiles of the replacement choice, in store order; empty while fewer than five.
    const std::vector<LookTile*>& replacementTiles() const { return tiles_; }
    // "Replaces " and the chosen look's name, or empty.
    QString replacementText() const;

    // Its fixed width, and the height its wrapped explanation needs at that width.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildReplacementChoice(QVBoxLayout* layout);
    void refreshState();

    EditorModel& model_;
    std::function<void()> done_;
    std::optional<std::string> replacing_;
    bool finished_ = false;   // after done: a second Return must not save again
    QLineEdit* nameField_ = nullptr;
    std::vector<LookTile*> tiles_;
    ToneText* replacesText_ = nullptr;
    ProminentButton* cancel_ = nullptr;
    ProminentButton* main_ = nullptr;
};

}  // namespace pelmora
