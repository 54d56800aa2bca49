#pragma once

#include <QPointer>
#include <QWidget>

#include "editor/model/EditorToast.h"

#include <QVariantAnimation>

namespace pelmora {

class EditorModel;

// The card of one toast: its message, an optional action button and, for a toast with an
// action, a bar that drains over the toast's 6-second lifetime. One view per toast; a newer
// toast gets a new view. Clicks reach it only when the toast has an action.
class ToastView : public QWidget {
    Q_OBJECT
public:
    // `model` is the editor whose toast this is; the button dismisses it there.
    ToastView(EditorToast toast, EditorModel* model, QWidget* parent = nullptr);

    const EditorToast& toast() const { return toast_; }
    bool hasButton() const { return toast_.action && toast_.actionTitle; }
    bool hasDrainBar() const { return static_cast<bool>(toast_.action); }
    bool drained() const { return drained_; }
    // The share of the bar still full, 1 → 0.
    double drainRemaining() const { return remaining_; }
    // The running drain, while it runs; tests step it by hand.
    QVariantAnimation* drainAnimation() const { return drain_; }

    QRectF messageRect() const { return message_; }
    QRectF buttonRect() const { return button_; }
    QRectF drainRect() const;

    // Starts the drain if the card has a bar and it has not started; showing the card does it.
    void startDrain();
    // What the button does: the action once, then this toast is dismissed if still current.
    void pressButton();

    QSize sizeHint() const override;
    // The height the card needs at `width`, its message wrapped to the room left for it.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    QSizeF buttonSize() const;
    // The message's wrapped size within `width` points.
    QSizeF messageSize(double width) const;
    int cardHeight(double messageHeight) const;
    void drawButton(QPainter& p) const;

    EditorToast toast_;
    QPointer<EditorModel> model_;
    bool drained_ = false;
    bool acted_ = false;
    bool pressing_ = false;
    double remaining_ = 1;
    QPointer<QVariantAnimation> drain_;
    QRectF message_;
    QRectF button_;
};

}  // namespace pelmora
