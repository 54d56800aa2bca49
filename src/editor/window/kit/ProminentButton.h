#pragma once

#include <optional>

#include <QColor>
#include <QPushButton>

class QPainter;

#include "editor/window/kit/SymbolLabel.h"

namespace pelmora {

// The main button of a window or card: filled with the accent colour while its window is
// active, the ordinary bordered button otherwise. With `prominent` off it is always the
// bordered button, so a row of buttons shares one size and shape.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(SymbolLabel label, bool prominent = true, QWidget* parent = nullptr);

    // Another label, optionally in its own colour instead of the button's label colour.
    void setLabel(SymbolLabel label, std::optional<QColor> color = std::nullopt);

    // A key cap after the label that only shows the button's shortcut; empty for none.
    void setKeycap(QString shortcut);
    const QString& keycap() const { return keycap_; }

    // True while the button is drawn in the accent fill.
    bool appearsProminent() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSizeF keycapSize() const;
    void paintKeycap(QPainter& painter, double left, const QColor& color) const;

    SymbolLabel label_;
    std::optional<QColor> labelColor_;
    bool prominent_;
    QString keycap_;
};

}  // namespace pelmora
