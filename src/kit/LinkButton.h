#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

namespace pelmora {

// A button drawn as a link: its title alone in the accent colour, dimmed while pressed,
// underlined under the pointer. It takes the font it is given. No stop for Tab unless made one;
// then Space and Return press it, and it keeps room around its title for the focus ring.
class LinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& title, QWidget* parent = nullptr);

    void setReachableByTab(bool reachable);
    // Where the title is drawn, inside the room kept for the focus ring.
    QRectF titleRect() const;

    // Fades the link in or out over `seconds` (ease-out) instead of showing or hiding it at
    // once; it is hidden once faded out.
    void fadeTo(bool shown, double seconds);
    bool isFadedIn() const { return !isHidden() && fadingIn_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovering_ = false;
    bool fadingIn_ = true;
    double opacity_ = 1;
    QPointer<QVariantAnimation> fade_;
};

}  // namespace pelmora
