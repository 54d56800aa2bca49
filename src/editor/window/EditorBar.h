#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QVariantAnimation>
#include <QSizeF>
#include <QUuid>
#include <QWidget>

#include "editor/model/EditorTip.h"
#include "editor/model/EditorTool.h"

class QAbstractButton;

namespace pelmora::platform {
struct Timing;
struct Transition;
}  // namespace pelmora::platform

namespace pelmora {

class BarButton;
class BarDivider;
class CompareButton;
class DepthToggle;
class EditorModel;
class ProminentButton;
class ShortcutsButton;
class TipView;
class ToastView;
class ToolPanel;
class ToolRow;

// The column at the bottom of the editor, laid over the stage across the whole window: from
// top to bottom the current toast, the current tip and, while a shot is on stage, the chosen
// tool's card above the bar of buttons. The bar is one rounded row (tools, 3D, history and
// compare, in and out) that drops its words in two steps when the window is too narrow.
// Reads and changes the one model and keeps nothing of its own beyond what is on show; keys
// are routed by the window, the bar only names them in its help texts.
//
// Only what it shows takes the pointer: elsewhere, and over a toast without an action,
// presses and moves reach the widget beneath it in its parent.
class EditorBar : public QWidget {
    Q_OBJECT
public:
    // The bar's three widths, tried in this order.
    enum class BarLayout { full, compact, minimal };
    // The bar's buttons that are plain bar buttons.
    enum class Button { undo, redo, reset, open, clear, copy };

    // What the clear sequence reaches beyond the model. By default the tilt ends through the
    // model, keeping its angle, and there is no colour panel to let go of.
    struct ClearHooks {
        std::function<void()> endTilt;
        std::function<void()> detachBorderColorPanel;
    };

    explicit EditorBar(EditorModel& model, QWidget* parent = nullptr);
    ~EditorBar() override;

    void setClearHooks(ClearHooks hooks);
    // Ends a tilt (keeping its angle), asks about unsaved work and, when the user goes on,
    // lets go of the colour panel and takes the shot off the stage. The Delete key's action too.
    void clearShot();

    BarLayout barLayout() const { return barLayout_; }
    // The bar's natural width in a layout, with the items present now.
    int naturalWidth(BarLayout layout);
    // The width the bar may take: the column's less the card block's padding.
    int availableWidth() const;

    // The parts, for the window and tests; null (or empty) while not present.
    QRect barRect() const { return barRect_; }
    QAbstractButton* button(Button which) const;
    ToolRow* toolRow() const { return toolRow_; }
    DepthToggle* depthToggle() const { return depth_; }
    CompareButton* compareButton() const { return compare_; }
    ProminentButton* exportButton() const { return export_; }
    ShortcutsButton* shortcutsButton() const { return shortcuts_; }
    ToastView* toastView() const;
    TipView* tipView() const;
    ToolPanel* toolPanel() const;
    // The spring that resizes the tool card after a change of tool, while it runs.
    QVariantAnimation* toolCardResize() const { return cardResize_; }
    // The toast's move to its new place after a shot arrived or left, while it runs.
    QVariantAnimation* toastMove() const { return toastMove_; }
    // Whether the card block (tool card and bar) is present: a shot is on stage.
    bool showsCardBlock() const { return hasBlock_; }
    // Where pictures of views of `kind` (ToastView, TipView …) on their way in or out are
    // drawn now, in this widget's coordinates; none once they have arrived or gone.
    std::vector<QRect> picturesOnShow(const QMetaObject& kind) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class Ghost;

    void buildBar();
    bool showsShot() const;
    void followSource();
    void followToast();
    void followTip();
    void followTool();
    void followHistory();
    void makePanel(EditorTool tool);
    // Springs the tool card from `from` to its new ideal size, moving what stands above it.
    void springCard(const QSizeF& from, const platform::Timing& timing);
    // Moves the toast from where it was drawn (`from`, this widget's coordinates) to its place.
    void moveToast(const QPoint& from);

    void applyBarLayout(BarLayout layout);
    std::vector<QWidget*> barItems() const;
    int itemWidth(const QWidget* item) const;
    int itemGap() const;
    void layoutParts();
    void layoutBar(const QRect& bar);
    void updateMask();

    // Transitions: a picture of `area` (this widget's coordinates) of the view arrives or goes
    // with the transition; an arriving view shows itself once the picture has arrived.
    // A picture drawn only inside `bounds` (this widget's coordinates), when given.
    void appear(QWidget* view, const QRect& area, const platform::Transition& transition,
                const platform::Timing& timing, const std::optional<QRect>& bounds = std::nullopt);
    void vanish(QWidget* view, const QRect& area, const platform::Transition& transition,
                const platform::Timing& timing, const std::optional<QRect>& bounds = std::nullopt);
    // Takes the pictures of views of `kind` away at once, wherever they are on their way.
    void dropPicturesOf(const QMetaObject& kind);
    // Where the tip card may be drawn while it comes and goes, for a card at `tip`.
    QRect tipBounds(const QRect& tip) const;
    // Shows each present part unless it is still arriving.
    void syncVisibility();
    bool isArriving(const QWidget* view) const;
    // Slides from (or to) the column's bottom edge, for a view whose top is `top`.
    platform::Transition fromBottomEdge(int top) const;
    // The widget of the parent that lies beneath `point` (this widget's coordinates).
    QWidget* widgetBeneath(const QPoint& point) const;
    void passThrough(QMouseEvent* event);

    EditorModel& model_;
    ClearHooks hooks_;
    BarLayout barLayout_ = BarLayout::full;

    QWidget* block_ = nullptr;   // the card block's layer, the column's size
    QWidget* plate_ = nullptr;   // the bar's rounded material
    ToolRow* toolRow_ = nullptr;
    DepthToggle* depth_ = nullptr;
    BarDivider* historyDivider_ = nullptr;
    BarButton* undo_ = nullptr;
    BarButton* redo_ = nullptr;
    CompareButton* compare_ = nullptr;
    BarButton* reset_ = nullptr;
    BarDivider* outputDivider_ = nullptr;
    BarButton* open_ = nullptr;
    BarButton* clear_ = nullptr;
    BarButton* copy_ = nullptr;
    ProminentButton* export_ = nullptr;
    ShortcutsButton* shortcuts_ = nullptr;

    QPointer<ToolPanel> panel_;
    // The tool card's size while it springs from one tool's size to another's; none at rest.
    std::optional<QSizeF> cardSpring_;
    QPointer<QVariantAnimation> cardResize_;
    // How far the toast is drawn from its place while it moves there.
    QPointF toastShift_;
    QPointer<QVariantAnimation> toastMove_;
    QPointer<ToastView> toast_;
    QPointer<TipView> tip_;
    std::optional<EditorTip> shownTip_;
    bool hasBlock_ = false;
    QRect barRect_;
    QPointer<QWidget> passTarget_;
    std::vector<QPointer<QWidget>> arriving_;
    bool updatingMask_ = false;
};

}  // namespace pelmora
