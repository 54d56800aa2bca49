#pragma once

#include <QWidget>

namespace pelmora {

// A continuous slider from 0 to 1 without steps: a thin track filled in the accent up to the
// knob. The owner keeps the value: presses and drags report it with `moved`, and the owner
// shows it with setValue.
class ThinSlider : public QWidget {
    Q_OBJECT
public:
    explicit ThinSlider(double width, QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    // The value under a point of the widget, held within 0 … 1.
    double valueAt(QPointF point) const;
    QPointF knobCentre() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void moved(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double width_;
    double value_ = 0;
};

}  // namespace pelmora
