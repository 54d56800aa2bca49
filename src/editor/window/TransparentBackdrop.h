#pragma once

#include <QWidget>

namespace pelmora {

class EditorModel;

// The layer behind the shot on the stage: the checkerboard while the backdrop is transparent,
// so transparent parts of the preview read as such; nothing for any other backdrop. Its owner
// gives it exactly the picture's displayed frame. Takes no clicks.
class TransparentBackdrop : public QWidget {
    Q_OBJECT

public:
    explicit TransparentBackdrop(EditorModel& model, QWidget* parent = nullptr);

    bool showsChecker() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorModel& model_;
};

}  // namespace pelmora
