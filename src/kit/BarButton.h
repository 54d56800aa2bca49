#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QVariantAnimation>

#include "kit/SymbolLabel.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace platform {
class HoverTracker;
}

// The one button of the editor bar and the panels: a small rounded plate behind the label
// whose fill answers to hover, press, an on state and an accent. A destructive button's label
// turns red under the pointer. The plate is the whole hit area.
class BarButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Role { action, destructive, mode, chip, icon };

    explicit BarButton(Role role, QWidget* parent = nullptr);
    ~BarButton() override;

    Role role() const { return role_; }
    bool isOn() const { return isOn_; }
    void setOn(bool on);
    bool accented() const { return accented_; }
    void setAccented(bool accented);
    // The label in the accent colour for text (the raw highlight is too faint on many dark
    // themes), whatever the role: how a row marks its chosen button without an on plate.
    bool tintsLabel() const { return tintsLabel_; }
    void setTintsLabel(bool tints);
    // The opaque colour under the label where something other than the window lies there (a
    // row's accent plate), so a tinted label reads on it; invalid for the window.
    void setLabelBackdrop(const QColor& backdrop);
    void setLabel(SymbolLabel label);
    const SymbolLabel& label() const { return label_; }
    bool isHovering() const { return isHovering_; }

    // The colours the current state asks for (the plate fades towards its fill).
    QColor fillColor(const platform::ViewPalette& colors) const;
    QColor labelColor(const platform::ViewPalette& colors) const;
    double cornerRadius() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void changeEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    // Fades the plate to the state's fill; `animated` for hover and press.
    void refreshFill(bool animated);

    Role role_;
    bool isOn_ = false;
    bool accented_ = false;
    bool tintsLabel_ = false;
    QColor labelBackdrop_;
    bool isHovering_ = false;
    SymbolLabel label_;
    platform::HoverTracker* hover_;
    QColor shownFill_;
    QPointer<QVariantAnimation> fade_;
};

}  // namespace pelmora
