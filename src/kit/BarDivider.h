#pragma once

#include <QWidget>

namespace pelmora {

// The thin vertical rule between the bar's groups of buttons.
class BarDivider : public QWidget {
public:
    explicit BarDivider(double height, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double height_;
};

}  // namespace pelmora
