#pragma once

#include <QWidget>

namespace pelmora {

class EditorModel;
class LinkButton;
class ToneText;

// The line under the current look's name that makes it the look every new screenshot opens
// with, or shows that it is and takes the default away again. It follows the model's default
// look and the look in use by itself. Main thread only.
class DefaultLookControl : public QWidget {
    Q_OBJECT
public:
    explicit DefaultLookControl(EditorModel& model, QWidget* parent = nullptr);

    // Re-reads the model and shows the matching form.
    void refresh();

    bool showsDefault() const;
    LinkButton* setButton() const { return set_; }
    LinkButton* removeButton() const { return remove_; }

    // No default look any more, in the model and in the application defaults, with a toast.
    static void removeDefaultLook(EditorModel& model);

private:
    EditorModel& model_;
    LinkButton* set_;
    QWidget* isDefault_;
    ToneText* label_;
    LinkButton* remove_;
};

}  // namespace pelmora
