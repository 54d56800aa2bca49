#pragma once

#include <optional>
#include <string>

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QPushButton>

class QPainter;

namespace pelmora::platform {
struct Timing;
}

#include "kit/SymbolLabel.h"

namespace pelmora {

// The main button of a window or card: filled with the accent colour while its window is
// active, the ordinary bordered button otherwise. With `prominent` off it is always the
// bordered button, so a row of buttons shares one size and shape. Tab reaches it, Space and
// Return press it, and while it has the keyboard focus it wears the focus ring; a click leaves
// the focus where it was.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(SymbolLabel label, bool prominent = true, QWidget* parent = nullptr);

    // Another label, optionally in its own colour instead of the button's label colour.
    void setLabel(SymbolLabel label, std::optional<QColor> color = std::nullopt);
    // The same, as a replacement on `timing`: the old label fades out while the new one
    // fades in growing into place, so its symbol lands with a small bounce.
    void changeLabel(SymbolLabel label, std::optional<QColor> color, const platform::Timing& timing);
    const SymbolLabel& label() const { return label_; }
    // The running replacement and its progress 0 → 1 (1 when none runs).
    QVariantAnimation* labelChange() const { return labelChange_; }
    double labelChangeProgress() const { return changeProgress_; }

    // A key cap after the label that only shows the button's shortcut, written as the design
    // writes it ("⌘O"); empty for none. `keycap()` is the cap's text as this desktop names
    // the keys ("Ctrl+O").
    void setKeycap(std::string key);
    const std::string& keycapKey() const { return keycapKey_; }
    const QString& keycap() const { return keycap_; }

    // True while the button is drawn in the accent fill.
    bool appearsProminent() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSizeF keycapSize() const;
    void paintKeycap(QPainter& painter, double left, const QColor& color) const;

    SymbolLabel label_;
    std::optional<QColor> labelColor_;
    std::optional<SymbolLabel> leavingLabel_;
    std::optional<QColor> leavingColor_;
    double changeProgress_ = 1;
    QPointer<QVariantAnimation> labelChange_;
    bool prominent_;
    std::string keycapKey_;
    QString keycap_;
};

}  // namespace pelmora
