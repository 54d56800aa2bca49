#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "editor/model/EditorTip.h"
#include "kit/Keycap.h"

#include <QVariantAnimation>

namespace pelmora {

// The bubble over the keyboard button that offers a walkthrough tip: the keyboard symbol and
// the tip's text on the material, an accent border and a tail pointing down at the button.
// A new tip's text rises into place as it fades in while the old one sinks and fades out.
// The widget keeps a margin around the bubble for its shadow.
class ShortcutCallout : public QWidget {
    Q_OBJECT
public:
    ShortcutCallout(EditorTip tip, std::function<void()> onClick, QWidget* parent = nullptr);

    EditorTip tip() const { return tip_; }
    void setTip(EditorTip tip);

    // The bubble's body and tail in the widget's coordinates; around them the shadow margin.
    QRectF bodyRect() const;
    QRectF tailRect() const;
    // The bubble, body and tail, without the margin.
    QRectF bubbleRect() const;
    static double shadowMargin();

    // How far the change of text has come, 0 → 1 (1 when no change runs).
    double textProgress() const { return progress_; }
    // The whole bubble's opacity while it comes or goes, 0 → 1.
    double presence() const { return presence_; }
    void setPresence(double presence);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSizeF bodySize() const;

    EditorTip tip_;
    std::optional<EditorTip> leaving_;
    std::function<void()> onClick_;
    InlineRun run_;
    InlineRun leavingRun_;
    double progress_ = 1;
    double presence_ = 1;
    QPointer<QVariantAnimation> textChange_;
    bool pressing_ = false;
};

// The outline of the callout's tail in `rect`: a triangle from the top corners down to the
// middle of the bottom edge.
QPainterPath calloutTail(const QRectF& rect);

}  // namespace pelmora
