#pragma once

#include <QAbstractButton>
#include <QPointer>

class QVariantAnimation;

namespace pelmora {

// A labelled on/off switch at the small size of a panel row: the label, then the track with
// its knob. The owner keeps the state: a click reports the wished state with `flipped` and
// the owner answers with setOn.
class MiniSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit MiniSwitch(const QString& label, QWidget* parent = nullptr);

    bool isOn() const { return isOn_; }
    void setOn(bool on);
    // Where the track lies.
    QRectF trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void flipped(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isOn_ = false;
    double knob_ = 0;   // 0 off … 1 on, eased
    QPointer<QVariantAnimation> slide_;
};

}  // namespace pelmora
