#pragma once

#include "kit/BarButton.h"
#include "kit/SymbolLabel.h"

namespace pelmora {

// A bar button whose label stands at its leading edge however wide the button is made.
class LeadingBarButton : public BarButton {
    Q_OBJECT
public:
    LeadingBarButton(Role role, SymbolLabel label, QWidget* parent = nullptr);
    const SymbolLabel& shownLabel() const { return shown_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolLabel shown_;
};

// The Adjust panel's Reset control: an icon bar button whose label is a column, the symbol
// above its name, in a fixed frame.
class ResetButton : public BarButton {
    Q_OBJECT
public:
    explicit ResetButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace pelmora
