#pragma once

#include <QWidget>

#include "kit/ValueText.h"

namespace pelmora {

// The small slider under an adjust tile's value: a thin track filled in the accent colour up
// to a round knob. Pressing anywhere on it moves the knob there and starts a drag;
// `dragChanged` says when a drag begins and ends, `valueEdited` carries every value it makes.
class AdjustSlider : public QWidget {
    Q_OBJECT
public:
    AdjustSlider(double value, ValueRange range, QWidget* parent = nullptr);

    double value() const { return value_; }
    // The owner's side of the binding: shows the value and reports nothing.
    void setValue(double value);
    const ValueRange& range() const { return range_; }
    bool isDragging() const { return dragging_; }

    // The knob's centre for a value, in this widget's coordinates.
    QPointF knobCentre(double value) const;

    QSize sizeHint() const override;

signals:
    void valueEdited(double value);
    void dragChanged(bool dragging);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double valueAt(double x) const;
    void write(double value);

    double value_;
    ValueRange range_;
    bool dragging_ = false;
};

}  // namespace pelmora
