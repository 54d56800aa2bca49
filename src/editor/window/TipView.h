#pragma once

#include <functional>

#include <QWidget>

#include "editor/model/EditorTip.h"
#include "kit/Keycap.h"

namespace pelmora {

// The tip card: a light bulb, the tip's text and a small close button in a capsule. The host
// decides when it shows; the close button only calls `onDismiss`.
class TipView : public QWidget {
    Q_OBJECT
public:
    TipView(EditorTip tip, std::function<void()> onDismiss, QWidget* parent = nullptr);

    EditorTip tip() const { return tip_; }
    const InlineRun& text() const { return run_; }
    // Laid out in the widget's coordinates.
    QRectF bulbRect() const { return bulb_; }
    QRectF textRect() const { return text_; }
    QRectF closeRect() const { return close_; }
    // The close button's whole area, which takes its clicks and shows its help: the glyph
    // with half the gap before it, part of the padding after it and the card's full height.
    QRectF closeButtonRect() const { return closeButton_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();

    EditorTip tip_;
    std::function<void()> onDismiss_;
    InlineRun run_;
    QRectF bulb_;
    QRectF text_;
    QRectF close_;
    QRectF closeButton_;
    bool pressedClose_ = false;
};

}  // namespace pelmora
