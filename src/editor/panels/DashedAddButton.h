#pragma once

#include <QAbstractButton>

class QPainter;

namespace pelmora {

class HoverLift;

// The saved looks row's way to save a new look: a dashed rounded outline with a plus, and
// optionally a short text beside it. It lifts under the pointer and keeps a margin around
// its face for that, like the tiles beside it.
class DashedAddButton : public QAbstractButton {
    Q_OBJECT
public:
    // `faceWidth` and `faceHeight` are the dashed face's size; `label` may be empty.
    DashedAddButton(double faceWidth, double faceHeight, const QString& label, QWidget* parent = nullptr);

    QRectF faceRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    void drawLabel(QPainter& p, const QRectF& face) const;

    double faceWidth_;
    double faceHeight_;
    HoverLift* lift_;
};

}  // namespace pelmora
