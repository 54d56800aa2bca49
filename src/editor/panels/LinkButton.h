#pragma once

#include <QAbstractButton>

namespace pelmora {

// A button drawn as a link: its title alone in the accent colour, dimmed while pressed,
// underlined under the pointer. It takes the font it is given.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovering_ = false;
};

}  // namespace pelmora
