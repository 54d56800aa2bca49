#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QSizeF>
#include <QVariantAnimation>

#include "look/BackgroundPreset.h"

namespace pelmora {

class EditorModel;
class HoverLift;

// The button through which a backdrop preset is picked by its look: the preset's swatch in a
// rounded rectangle, outlined in accent while the editor has its backdrop pinned to this
// preset, optionally springing a little larger then, lifted under the pointer and named in its
// tool tip. A click hands the preset's row in the full preset table to the model; clicking the
// chosen one again lets the colour follow the look. It follows the model by itself.
class BackdropSwatchButton : public QAbstractButton {
    Q_OBJECT
public:
    BackdropSwatchButton(EditorModel& model, BackgroundPreset preset, QSizeF size, double cornerRadius,
                         bool growsWhenChosen, QWidget* parent = nullptr);

    const BackgroundPreset& preset() const { return preset_; }
    // The row of the preset in BackgroundPreset::all(); 0 when its id is not there.
    qint64 position() const;
    bool isChosen() const;
    // The preset's backdrop, or for the match preset the one matched to the shot on stage.
    const Background& shownBackdrop() const { return shown_; }
    double growth() const { return growth_; }
    // The swatch's rectangle inside the button, before growth and lift.
    QRectF swatchRect() const;
    // How much room the button keeps around its swatch on each side.
    static int liftRoom();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void refreshBackdrop();
    void refreshChosen();

    EditorModel& model_;
    BackgroundPreset preset_;
    QSizeF size_;
    double cornerRadius_;
    bool growsWhenChosen_;
    Background shown_;
    bool wasChosen_ = false;
    double growth_ = 1;
    HoverLift* lift_;
    QPointer<QVariantAnimation> spring_;
};

}  // namespace pelmora
