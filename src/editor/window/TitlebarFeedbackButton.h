#pragma once

#include <functional>

#include <QWidget>

class QVariantAnimation;

namespace pelmora {

// The "Feedback" control at the top right of the editor window: a symbol and a word in a
// capsule that lights up under the pointer. A click runs its action.
class TitlebarFeedbackButton : public QWidget {
    Q_OBJECT

public:
    explicit TitlebarFeedbackButton(std::function<void()> action, QWidget* parent = nullptr);

    static constexpr const char* title = "Feedback";
    static constexpr const char* helpText = "Found a bug or have an idea? Send it, with this shot if it helps.";

    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool isHovered() const { return hovered_; }
    // The capsule, which is also where a click counts.
    QRectF capsuleRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHovered(bool hovered);
    QSizeF capsuleSize() const;

    std::function<void()> action_;
    bool hovered_ = false;
    bool pressed_ = false;
    double hoverProgress_ = 0;   // 0 → 1 as the hover look fades in
    QVariantAnimation* hoverFade_ = nullptr;
};

}  // namespace pelmora
