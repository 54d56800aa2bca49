#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QVariantAnimation>

#include "kit/SymbolLabel.h"

namespace pelmora {

// A single button in the pill group's look: white on the accent colour with its shadow while
// on, the primary colour on the faint off fill otherwise. It shrinks a little while pressed.
// The pill's shadow needs room: the widget keeps a margin around the pill for it. Tab reaches
// it, Space and Return press it, and while it has the focus it wears the focus ring inside the
// pill's edge, as the window's buttons do.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PillButton(SymbolLabel label, QWidget* parent = nullptr);

    void setLabel(SymbolLabel label);
    bool isOn() const { return isOn_; }
    void setOn(bool on);
    // The pill inside the widget's margin.
    QRectF pillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    SymbolLabel label_;
    bool isOn_ = false;
    double onLevel_ = 0;      // 0 → 1, the share of the on look
    double pressScale_ = 1;
    QPointer<QVariantAnimation> fade_;
    QPointer<QVariantAnimation> press_;
};

}  // namespace pelmora
