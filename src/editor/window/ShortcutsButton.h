#pragma once

#include <QPointer>
#include <QWidget>

#include <QVariantAnimation>

namespace pelmora {

class EditorModel;
class ShortcutCallout;

// The keyboard button of the editor bar: shows or hides the shortcut overlay. While the model
// offers a walkthrough tip as its callout, the symbol turns accent and the button pulses; with
// no tool panel open, a bubble with the tip hangs above it (a sibling in the button's parent,
// since it reaches beyond the button).
class ShortcutsButton : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutsButton(EditorModel& model, QWidget* parent = nullptr);

    // The pulse's place: 0 settled, 1 active and unlit, 2 lit; the looks between are blended.
    double blinkLevel() const { return blink_; }
    struct BlinkLooks {
        double fillOpacity = 0;
        double borderOpacity = 0;
        double scale = 1;
    };
    static BlinkLooks blinkLooks(double level);

    // The bubble while it is on show, else null. A bubble on its way out is no longer it.
    ShortcutCallout* callout() const;
    // The plate's opacity over the primary colour: the bar buttons' hover and press fills,
    // reached with their short fade.
    double plateOpacity() const { return plate_; }
    // The running fade of the plate, or of the bubble coming or going; tests step them.
    QVariantAnimation* plateFade() const { return plateFade_; }
    QVariantAnimation* calloutFade() const { return calloutFade_; }

    // What a click does: flips whether the overlay shows.
    void toggleShortcuts();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    void updateBlink();
    void updateCallout();
    void placeCallout();
    void refreshPlate();
    // The bubble fades in; a bubble that goes fades out and is then deleted.
    void fadeCalloutIn();
    void fadeCalloutOut(ShortcutCallout* going);

    EditorModel& model_;
    double blink_ = 0;
    bool blinkActive_ = false;
    QPointer<QVariantAnimation> blinkAnimation_;
    QPointer<ShortcutCallout> callout_;
    QPointer<QVariantAnimation> calloutFade_;
    bool hovered_ = false;
    bool pressed_ = false;
    double plate_ = 0;
    QPointer<QVariantAnimation> plateFade_;
};

}  // namespace pelmora
