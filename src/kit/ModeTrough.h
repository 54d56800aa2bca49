#pragma once

#include <QWidget>

class QHBoxLayout;

namespace pelmora {

// The shallow rounded trough behind a row of mutually exclusive mode buttons.
class ModeTrough : public QWidget {
public:
    explicit ModeTrough(QWidget* parent = nullptr);
    // Puts `button` at the end of the row.
    void addButton(QWidget* button);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
};

}  // namespace pelmora
