#include "editor/window/EditorBar.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "editor/model/EditorModel.h"
#include "editor/panels/ToolPanel.h"
#include "editor/panels/ToolRow.h"
#include "editor/window/CompareButton.h"
#include "editor/window/DepthToggle.h"
#include "editor/window/EditorBarMetrics.h"
#include "editor/window/ShortcutsButton.h"
#include "editor/window/TipView.h"
#include "editor/window/ToastView.h"
#include "kit/BarButton.h"
#include "kit/BarDivider.h"
#include "kit/FloatingCard.h"
#include "kit/ProminentButton.h"
#include "kit/ViewMetrics.h"
#include "export/ExportPreset.h"
#include "platform/desktop/Formatters.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::editorBar;
using platform::Motion;
using platform::Timing;
using platform::Transition;

namespace {

QString helpText(const char* text) { return QString::fromStdString(platform::shortcutDisplayText(text)); }

// The bar's rounded material. It takes the clicks between the buttons, so they never reach
// the stage beneath.
class BarPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawFloatingCard(p, QRectF(rect()), m::barRadius, platform::ViewPalette::from(palette()));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// The card block's layer: as large as the column, drawing nothing itself, so that the bar's
// buttons can hang their bubbles above the bar.
class BlockLayer : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
};

BarButton* barButton(BarButton::Role role, SymbolLabel label, const char* help, const QString& accessibleName,
                     QWidget* parent) {
    auto* b = new BarButton(role, parent);
    b->setLabel(std::move(label));
    b->setToolTip(helpText(help));
    if (!accessibleName.isEmpty()) b->setAccessibleName(accessibleName);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

void showTitle(BarButton* button, bool shows) {
    SymbolLabel label = button->label();
    if (label.showsText == shows) return;
    label.showsText = shows;
    button->setLabel(label);
}

}  // namespace

// A picture of a view on its way in or out, drawn in the state of its transition and only
// inside `bounds` (this bar's coordinates; none: wherever it travels). Clicks go through it.
class EditorBar::Ghost : public QWidget {
public:
    Ghost(const QWidget& view, QPixmap picture, const QRect& area, const Transition& transition,
          const std::optional<QRect>& bounds, QWidget* parent)
        : QWidget(parent), kind_(view.metaObject()), picture_(std::move(picture)), area_(area),
          transition_(transition) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Room for the whole path the picture travels, within its bounds.
        QRect travelled = area.translated(transition.fromOffset.toPoint()).united(area);
        if (bounds) travelled &= *bounds;
        setGeometry(travelled);
        area_.translate(-travelled.topLeft());
    }
    void setProgress(double progress) {
        progress_ = progress;
        update();
    }
    // Whether it pictures a view of that class, or of one derived from it.
    bool pictures(const QMetaObject& kind) const { return kind_->inherits(&kind); }
    // Where the picture is drawn now, in the parent's coordinates; empty while unseen.
    QRect drawnArea() const {
        if (isHidden()) return {};
        const auto state = transition_.at(progress_);
        if (state.opacity <= 0) return {};
        const QPointF centre = QRectF(area_).center();
        const QSizeF size = QSizeF(area_.size()) * state.scale;
        const QRectF drawn(centre + state.offset - QPointF(size.width() / 2, size.height() / 2), size);
        return (drawn.toAlignedRect() & rect()).translated(pos());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        Transition::apply(p, QRectF(area_), transition_.at(progress_));
        p.drawPixmap(area_.topLeft(), picture_);
    }

private:
    const QMetaObject* kind_;
    QPixmap picture_;
    QRect area_;
    Transition transition_;
    double progress_ = 0;
};

EditorBar::EditorBar(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFont(platform::ViewFonts::system(metrics::bar::labelPixelSize));
    hooks_.endTilt = [this] { model_.disengageTilt(true); };
    buildBar();
    connect(&model_, &EditorModel::sourceChanged, this, &EditorBar::followSource);
    // A new picture arrives with every frame of a tilt: only the first one of a shot matters.
    connect(&model_, &EditorModel::previewChanged, this, [this] {
        if (showsShot() != hasBlock_) followSource();
    });
    connect(&model_, &EditorModel::toastChanged, this, &EditorBar::followToast);
    connect(&model_, &EditorModel::guidanceChanged, this, &EditorBar::followTip);
    connect(&model_, &EditorModel::toolChanged, this, &EditorBar::followTool);
    connect(&model_, &EditorModel::canUndoChanged, this, &EditorBar::followHistory);
    connect(&model_, &EditorModel::canRedoChanged, this, &EditorBar::followHistory);
    connect(&model_, &EditorModel::hasUnsavedWorkChanged, this, &EditorBar::layoutParts);
    // Nothing arrives with a transition while the bar is first built.
    hasBlock_ = showsShot();
    if (model_.toast()) toast_ = new ToastView(*model_.toast(), &model_, this);
    if (model_.tool()) makePanel(*model_.tool());
    followTip();
    followHistory();
    layoutParts();
}

// Pictures still on their way stop without telling a bar that is going.
EditorBar::~EditorBar() {
    for (QVariantAnimation* run : findChildren<QVariantAnimation*>()) run->disconnect(this);
}

void EditorBar::setClearHooks(ClearHooks hooks) {
    if (!hooks.endTilt) hooks.endTilt = [this] { model_.disengageTilt(true); };
    hooks_ = std::move(hooks);
}

void EditorBar::clearShot() {
    hooks_.endTilt();
    if (!model_.confirmDiscard(EditorModel::clearReason)) return;
    if (hooks_.detachBorderColorPanel) hooks_.detachBorderColorPanel();
    model_.clearShot();
}

void EditorBar::buildBar() {
    block_ = new BlockLayer(this);
    block_->installEventFilter(this);
    plate_ = new BarPlate(block_);
    toolRow_ = new ToolRow(model_, true, block_);
    depth_ = new DepthToggle(model_.standardDefaults(), block_);
    historyDivider_ = new BarDivider(m::dividerHeight, block_);
    using Role = BarButton::Role;
    undo_ = barButton(Role::action, {"arrow.uturn.backward", tr("Undo"), false}, "Undo (⌘Z)", tr("Undo"), block_);
    redo_ = barButton(Role::action, {"arrow.uturn.forward", tr("Redo"), false}, "Redo (⇧⌘Z)", tr("Redo"), block_);
    compare_ = new CompareButton(model_, block_);
    reset_ = barButton(Role::action, {"", tr("Reset"), true}, "Back to how this screenshot started (⌘R)", {}, block_);
    outputDivider_ = new BarDivider(m::dividerHeight, block_);
    open_ = barButton(Role::action, {"photo.badge.plus", tr("Open"), true}, "Open a screenshot (⌘O)", tr("Open"), block_);
    clear_ = barButton(Role::destructive, {"trash", tr("Clear"), true},
                       "Take this screenshot out of the editor (⌫). Your file is not touched.", tr("Clear"), block_);
    copy_ = barButton(Role::action, {"square.on.square", tr("Copy"), true}, "Copy the finished image (⌘C)", tr("Copy"),
                      block_);
    export_ = new ProminentButton({"square.and.arrow.up", tr("Export…"), true}, true, block_);
    export_->setFont(platform::ViewFonts::system(metrics::bar::labelPixelSize, platform::FontWeight::medium));
    export_->setFocusPolicy(Qt::NoFocus);
    export_->setToolTip(helpText("Choose a size and save (⌘E) · Quick save (⌘S)"));
    shortcuts_ = new ShortcutsButton(model_, block_);

    connect(undo_, &QAbstractButton::clicked, &model_, &EditorModel::undo);
    connect(redo_, &QAbstractButton::clicked, &model_, &EditorModel::redo);
    connect(reset_, &QAbstractButton::clicked, &model_, &EditorModel::resetToStart);
    connect(open_, &QAbstractButton::clicked, &model_, &EditorModel::open);
    connect(clear_, &QAbstractButton::clicked, this, &EditorBar::clearShot);
    // The same request as the copy key: the shot's own shape at scale 1, counting as a habit.
    connect(copy_, &QAbstractButton::clicked, this,
            [this] { model_.copy(ExportPreset::ratio(ExportRatio::automatic, 1), true); });
    connect(export_, &QAbstractButton::clicked, &model_, &EditorModel::exportImage);
}

QAbstractButton* EditorBar::button(Button which) const {
    switch (which) {
    case Button::undo: return undo_;
    case Button::redo: return redo_;
    case Button::reset: return reset_;
    case Button::open: return open_;
    case Button::clear: return clear_;
    case Button::copy: return copy_;
    }
    return nullptr;
}

ToastView* EditorBar::toastView() const { return toast_; }
TipView* EditorBar::tipView() const { return tip_; }
ToolPanel* EditorBar::toolPanel() const { return panel_; }

// ---- Following the model ----

// The shot's controls come with its picture, not before it.
bool EditorBar::showsShot() const { return model_.source() && model_.preview(); }

void EditorBar::followSource() {
    const bool has = showsShot();
    if (has == hasBlock_) {
        layoutParts();
        return;
    }
    const std::optional<QPoint> toastWas = toast_ ? std::optional(toast_->pos()) : std::nullopt;
    const Timing timing = Timing::springy(m::overlaySpring);
    if (!has) {
        // The block goes as one picture, the tool card with it.
        const QRect area = plate_->geometry().united(panel_ ? panel_->geometry() : QRect());
        hasBlock_ = false;
        vanish(block_, area, fromBottomEdge(area.top()).combined(Transition::opacity()), timing);
        delete panel_;
    } else {
        hasBlock_ = true;
    }
    layoutParts();
    if (has) {
        const QRect area = plate_->geometry().united(panel_ ? panel_->geometry() : QRect());
        appear(block_, area, fromBottomEdge(area.top()).combined(Transition::opacity()), timing);
    }
    followTip();
    if (toastWas) moveToast(*toastWas);
}

void EditorBar::moveToast(const QPoint& from) {
    if (toastMove_) toastMove_->stop();
    toastShift_ = {};
    layoutParts();
    if (!toast_ || !isVisible() || from == toast_->pos()) return;
    const QPointF shift(from - toast_->pos());
    toastMove_ = Motion::animate(toast_, shift, QPointF(), Timing::easeOut(m::arrivalMoveSeconds),
                                 [this](const QVariant& now) {
                                     toastShift_ = now.toPointF();
                                     layoutParts();
                                 });
    if (!toastMove_) return;
    // It starts from where it was drawn.
    toastShift_ = shift;
    layoutParts();
}

void EditorBar::followToast() {
    const auto& toast = model_.toast();
    if (toast && toast_ && toast_->toast().id == toast->id) return;
    // A toast takes the tip card's place: the card is gone before the toast comes, even one
    // still on its way out.
    followTip();
    if (toast) dropPicturesOf(TipView::staticMetaObject);
    const Timing timing = Timing::springy(m::overlaySpring);
    if (toast_) {
        // The old card only fades; a new one is a new view.
        vanish(toast_, toast_->geometry(), Transition::opacity(), timing);
        delete toast_;
    }
    if (toast) {
        toast_ = new ToastView(*toast, &model_, this);
        layoutParts();
        const QRect at = toast_->geometry();
        Transition t = fromBottomEdge(at.top()).combined(Transition::opacity());
        // Grown from 96 % about its bottom edge: the scale about the centre, lowered to match.
        t.fromScale = m::toastEnterScale;
        t.fromOffset.ry() += at.height() * (1 - m::toastEnterScale) / 2;
        appear(toast_, at, t, timing);
    }
    followTip();
    layoutParts();
}

void EditorBar::followTip() {
    const auto& tip = model_.guidance().tip;
    // A tip shows only where its key does what it says.
    const bool keyFits = tip != EditorTip::space || model_.spaceStepsLooks();
    // One message at a time: the card waits until a toast has gone, its picture too.
    const bool toastShown = model_.toast() || !picturesOnShow(ToastView::staticMetaObject).empty();
    const std::optional<EditorTip> wanted = tip && keyFits && hasBlock_ && !toastShown ? tip : std::nullopt;
    if (wanted == shownTip_ && (tip_ != nullptr) == wanted.has_value()) return;
    const Timing timing = Timing::springy(m::overlaySpring);
    if (tip_) {
        // A card still on its way in just goes; one that a toast replaces goes at once.
        dropPicturesOf(TipView::staticMetaObject);
        if (!toastShown) {
            const QRect at = tip_->geometry();
            vanish(tip_, at, fromBottomEdge(at.top()).combined(Transition::opacity()), timing, tipBounds(at));
        }
        delete tip_;
    }
    shownTip_ = wanted;
    if (wanted) {
        tip_ = new TipView(*wanted,
                           [this] {
                               EditorGuidance guidance = model_.guidance();
                               guidance.tip = std::nullopt;
                               model_.setGuidance(guidance);
                           },
                           this);
        layoutParts();
        const QRect at = tip_->geometry();
        appear(tip_, at, fromBottomEdge(at.top()).combined(Transition::opacity()), timing, tipBounds(at));
    }
    layoutParts();
}

QRect EditorBar::tipBounds(const QRect& tip) const {
    // The card moves within the column above its own bottom edge, never across the card block.
    return QRect(0, 0, width(), tip.bottom() + 1);
}

void EditorBar::followTool() {
    followTip();
    const auto tool = model_.tool();
    const Timing timing = Timing::springy(m::toolSpring);
    if (tool && panel_) {
        // One card for every tool: only what is inside it changes, and its size springs
        // from the old tool's to the new one's.
        const QSizeF from = cardSpring_ && cardResize_ ? *cardSpring_ : QSizeF(panel_->size());
        panel_->setTool(*tool);
        springCard(from, timing);
        return;
    }
    if (!tool && panel_) {
        vanish(panel_, panel_->geometry(), fromBottomEdge(panel_->y()).combined(Transition::opacity()), timing);
        delete panel_;
        layoutParts();
        return;
    }
    if (tool) {
        makePanel(*tool);
        layoutParts();
        const QRect at = panel_->geometry();
        Transition t = fromBottomEdge(at.top()).combined(Transition::opacity());
        t.fromScale = m::toolCardEnterScale;
        t.fromOffset.ry() += at.height() * (1 - m::toolCardEnterScale) / 2;
        if (hasBlock_ && !isArriving(block_)) appear(panel_, at, t, timing);
    }
}

void EditorBar::springCard(const QSizeF& from, const Timing& timing) {
    if (cardResize_) cardResize_->stop();
    cardSpring_.reset();
    const QSizeF to(panel_->sizeHint());
    if (from.isEmpty() || from == to || !panel_->isVisible()) {
        layoutParts();
        return;
    }
    cardSpring_ = from;
    cardResize_ = Motion::animate(panel_, from, to, timing, [this](const QVariant& size) {
        cardSpring_ = size.toSizeF();
        layoutParts();
    });
    if (!cardResize_) {
        cardSpring_.reset();
        layoutParts();
        return;
    }
    layoutParts();   // the first step came before the spring was known
    connect(cardResize_, &QVariantAnimation::finished, this, [this] {
        cardSpring_.reset();
        layoutParts();
    });
}

void EditorBar::makePanel(EditorTool tool) {
    panel_ = new ToolPanel(model_, tool, block_);
    // A card that changes size moves what stands above it.
    connect(panel_, &ToolPanel::cardSizeChanged, this, &EditorBar::layoutParts, Qt::QueuedConnection);
}

void EditorBar::followHistory() {
    undo_->setEnabled(model_.canUndo());
    redo_->setEnabled(model_.canRedo());
}

// ---- The bar's layouts ----

void EditorBar::applyBarLayout(BarLayout layout) {
    toolRow_->setShowsNames(layout == BarLayout::full);
    depth_->setShowsName(layout != BarLayout::minimal);
    compare_->setShowsName(layout != BarLayout::minimal);
    showTitle(open_, layout == BarLayout::full);
    showTitle(clear_, layout == BarLayout::full);
    showTitle(copy_, layout != BarLayout::minimal);
    barLayout_ = layout;
}

std::vector<QWidget*> EditorBar::barItems() const {
    std::vector<QWidget*> items{toolRow_, depth_, historyDivider_, undo_, redo_, compare_};
    if (model_.hasUnsavedWork()) items.push_back(reset_);
    items.push_back(outputDivider_);
    items.push_back(open_);
    if (model_.source()) items.push_back(clear_);
    for (QWidget* w : {static_cast<QWidget*>(copy_), static_cast<QWidget*>(export_), static_cast<QWidget*>(shortcuts_)})
        items.push_back(w);
    return items;
}

int EditorBar::itemWidth(const QWidget* item) const {
    if (item == historyDivider_ || item == outputDivider_) return item->sizeHint().width() + 2 * m::dividerPadding;
    return item->sizeHint().width();
}

int EditorBar::itemGap() const { return barLayout_ == BarLayout::minimal ? m::minimalItemGap : m::itemGap; }

int EditorBar::naturalWidth(BarLayout layout) {
    const BarLayout shown = barLayout_;
    applyBarLayout(layout);
    const auto items = barItems();
    int width = 2 * m::barPadding + itemGap() * (int(items.size()) - 1);
    for (const QWidget* item : items) width += itemWidth(item);
    applyBarLayout(shown);
    return width;
}

int EditorBar::availableWidth() const { return width() - 2 * m::blockSidePadding; }

void EditorBar::layoutBar(const QRect& bar) {
    const auto items = barItems();
    for (QWidget* w : {static_cast<QWidget*>(reset_), static_cast<QWidget*>(clear_)})
        w->setVisible(std::find(items.begin(), items.end(), w) != items.end());
    int x = bar.left() + m::barPadding;
    for (QWidget* item : items) {
        const QSize hint = item->sizeHint();
        const int width = itemWidth(item);
        const int y = bar.top() + (bar.height() - hint.height()) / 2;
        item->setGeometry(x + (width - hint.width()) / 2, y, hint.width(), hint.height());
        x += width + itemGap();
    }
}

void EditorBar::layoutParts() {
    // The first layout that fits, else the narrowest at its natural width.
    BarLayout chosen = BarLayout::minimal;
    for (const BarLayout layout : {BarLayout::full, BarLayout::compact, BarLayout::minimal}) {
        if (naturalWidth(layout) <= availableWidth()) {
            chosen = layout;
            break;
        }
    }
    applyBarLayout(chosen);

    block_->setGeometry(rect());
    int bottom = height() - m::emptyBottomPadding;
    if (hasBlock_) {
        const auto items = barItems();
        int barWidth = 2 * m::barPadding + itemGap() * (int(items.size()) - 1);
        int contentHeight = 0;
        for (const QWidget* item : items) {
            barWidth += itemWidth(item);
            contentHeight = std::max(contentHeight, item->sizeHint().height());
        }
        const int barHeight = contentHeight + 2 * m::barPadding;
        barRect_ = QRect((width() - barWidth) / 2, height() - m::blockBottomPadding - barHeight, barWidth, barHeight);
        plate_->setGeometry(barRect_);
        layoutBar(barRect_);
        bottom = barRect_.top() - m::columnGap;
        if (panel_) {
            panel_->setOfferedWidth(availableWidth());
            // A spring that went with its card leaves no size behind.
            const bool springing = cardSpring_ && cardResize_;
            const QSize card = springing ? cardSpring_->toSize().expandedTo(QSize(1, 1)) : panel_->sizeHint();
            panel_->setGeometry((width() - card.width()) / 2, barRect_.top() - m::blockGap - card.height(),
                                card.width(), card.height());
            bottom = panel_->y() - m::columnGap;
        }
    } else {
        barRect_ = QRect();
    }
    // The toast, or else the tip, sits just above the block (or the empty column's padding).
    for (QWidget* card : {static_cast<QWidget*>(toast_.data()), static_cast<QWidget*>(tip_.data())}) {
        if (!card) continue;
        const QSize hint = card->sizeHint();
        const int cardWidth = std::min(hint.width(), availableWidth());
        // A narrow column wraps a toast's message: the card grows to hold every line.
        const int cardHeight = card->hasHeightForWidth() ? card->heightForWidth(cardWidth) : hint.height();
        card->setGeometry((width() - cardWidth) / 2, bottom - cardHeight, cardWidth, cardHeight);
        // A moving toast is drawn on its way; what stands above it keeps to its place.
        if (card == toast_ && toastMove_) card->move(card->pos() + toastShift_.toPoint());
        if (card == toast_) bottom = card->y() - (toastMove_ ? toastShift_.toPoint().y() : 0) - m::columnGap;
    }
    syncVisibility();
}

void EditorBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

// ---- Transitions ----

Transition EditorBar::fromBottomEdge(int top) const { return Transition::move(QPointF(0, std::max(0, height() - top))); }

bool EditorBar::isArriving(const QWidget* view) const {
    return std::any_of(arriving_.begin(), arriving_.end(), [view](const QPointer<QWidget>& w) { return w == view; });
}

void EditorBar::syncVisibility() {
    std::erase_if(arriving_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    block_->setVisible(hasBlock_ && !isArriving(block_));
    plate_->setVisible(hasBlock_);
    if (panel_) panel_->setVisible(!isArriving(panel_));
    if (toast_) toast_->setVisible(!isArriving(toast_));
    if (tip_) tip_->setVisible(!isArriving(tip_));
    updateMask();
}

void EditorBar::appear(QWidget* view, const QRect& area, const Transition& transition, const Timing& timing,
                       const std::optional<QRect>& bounds) {
    if (Motion::animationsOff() || !isVisible() || area.isEmpty()) return;
    const QPoint origin = view->mapFrom(this, area.topLeft());
    view->show();
    QPixmap picture = view->grab(QRect(origin, area.size()));
    arriving_.emplace_back(view);
    syncVisibility();
    auto* ghost = new Ghost(*view, std::move(picture), area, transition, bounds, this);
    ghost->show();
    QPointer<QWidget> arrived(view);
    auto finish = [this, ghost, arrived] {
        std::erase_if(arriving_, [&](const QPointer<QWidget>& w) { return w == arrived; });
        ghost->deleteLater();
        ghost->hide();
        syncVisibility();
    };
    QVariantAnimation* run =
        Motion::animate(ghost, 0.0, 1.0, timing, [ghost](const QVariant& v) { ghost->setProgress(v.toDouble()); });
    if (!run) return finish();
    connect(run, &QVariantAnimation::finished, this, finish);
    updateMask();
}

void EditorBar::vanish(QWidget* view, const QRect& area, const Transition& transition, const Timing& timing,
                       const std::optional<QRect>& bounds) {
    if (Motion::animationsOff() || !isVisible() || !view->isVisible() || area.isEmpty()) return;
    const QPoint origin = view->mapFrom(this, area.topLeft());
    auto* ghost = new Ghost(*view, view->grab(QRect(origin, area.size())), area, transition, bounds, this);
    ghost->setProgress(1);
    ghost->show();
    QVariantAnimation* run =
        Motion::animate(ghost, 1.0, 0.0, timing, [ghost](const QVariant& v) { ghost->setProgress(v.toDouble()); });
    auto finish = [this, ghost] {
        ghost->deleteLater();
        ghost->hide();
        updateMask();
        // A tip waiting for a leaving toast may come now.
        if (ghost->pictures(ToastView::staticMetaObject)) followTip();
    };
    if (!run) return finish();
    connect(run, &QVariantAnimation::finished, this, finish);
    updateMask();
}

std::vector<QRect> EditorBar::picturesOnShow(const QMetaObject& kind) const {
    std::vector<QRect> areas;
    for (const QObject* child : children()) {
        // Not a Q_OBJECT of its own: qobject_cast would take any widget for one.
        const auto* ghost = dynamic_cast<const Ghost*>(child);
        if (!ghost || !ghost->pictures(kind)) continue;
        if (const QRect area = ghost->drawnArea(); !area.isEmpty()) areas.push_back(area);
    }
    return areas;
}

void EditorBar::dropPicturesOf(const QMetaObject& kind) {
    std::vector<Ghost*> dropped;
    for (QObject* child : children()) {
        auto* ghost = dynamic_cast<Ghost*>(child);
        if (ghost && ghost->pictures(kind)) dropped.push_back(ghost);
    }
    for (Ghost* ghost : dropped) delete ghost;   // its run goes with it, unfinished
    updateMask();
}

// ---- The pointer: only what is on show takes it ----

void EditorBar::updateMask() {
    if (updatingMask_) return;
    updatingMask_ = true;
    QRegion shown;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isHidden() || w == block_) continue;
        shown += w->geometry();
    }
    if (block_->isVisible()) {
        for (QObject* child : block_->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && !w->isHidden()) shown += w->geometry().translated(block_->pos());
        }
    }
    // An empty mask would mean no mask: with nothing on show the whole column lets go.
    setAttribute(Qt::WA_TransparentForMouseEvents, shown.isEmpty());
    if (!shown.isEmpty()) setMask(shown);
    updatingMask_ = false;
}

bool EditorBar::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // A bubble the shortcuts button hangs above the bar counts as shown.
        if (watched == block_) static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize: updateMask(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* EditorBar::widgetBeneath(const QPoint& point) const {
    QWidget* parent = parentWidget();
    if (!parent) return nullptr;
    const QPoint inParent = mapToParent(point);
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<EditorBar*>(this)) - 1; i >= 0; --i) {
        auto* w = qobject_cast<QWidget*>(siblings[i]);
        if (!w || w->isWindow() || w->isHidden() || w->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
        if (!w->geometry().contains(inParent)) continue;
        QWidget* deepest = w->childAt(w->mapFromParent(inParent));
        return deepest ? deepest : w;
    }
    return parent;
}

void EditorBar::passThrough(QMouseEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick || !passTarget_)
        passTarget_ = widgetBeneath(event->position().toPoint());
    if (!passTarget_ || passTarget_ == this) {
        event->ignore();
        return;
    }
    const QPointF local = passTarget_->mapFromGlobal(event->globalPosition());
    QMouseEvent forwarded(event->type(), local, local, event->globalPosition(), event->button(), event->buttons(),
                          event->modifiers());
    QCoreApplication::sendEvent(passTarget_, &forwarded);
    event->setAccepted(forwarded.isAccepted());
    if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton) passTarget_ = nullptr;
}

void EditorBar::mousePressEvent(QMouseEvent* event) { passThrough(event); }
void EditorBar::mouseMoveEvent(QMouseEvent* event) { passThrough(event); }
void EditorBar::mouseReleaseEvent(QMouseEvent* event) { passThrough(event); }
void EditorBar::mouseDoubleClickEvent(QMouseEvent* event) { passThrough(event); }

}  // namespace pelmora
