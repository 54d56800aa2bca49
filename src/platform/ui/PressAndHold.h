#pragma once

#include <QObject>

class QWidget;

namespace pelmora::platform {

// Press and hold on one widget: pressed from the left button's press on, and while the pointer
// moves with the button held, wherever it goes; released by the button's release wherever the
// pointer then is, and also when the widget hides or loses the mouse, so it never stays stuck.
// The widget still receives its mouse events.
class PressAndHold : public QObject {
    Q_OBJECT
public:
    explicit PressAndHold(QWidget* widget);

    bool isPressed() const { return pressed_; }

signals:
    // Emitted only when the value changes.
    void pressedChanged(bool pressed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPressed(bool pressed);

    QWidget* widget_;
    bool pressed_ = false;
};

}  // namespace pelmora::platform
