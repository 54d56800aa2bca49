/*
 * Hosts one tool's controls in a floating card and picks among prebuilt density variants by the
 * width the owner offers. build() creates one hidden row per density, or a single row for tools
 * without densities, through makeToolPanelContent. choose() then shows the first row whose card
 * fits, places it inside the padding and signals when the card's ideal size changes. choose() runs
 * again on a new offered width, on resize and on the layout requests the children raise, so a
 * content that grows is measured again. Sizes come from rowSize, and cardSize adds the padding on
 * both sides.
 */
#include "editor/panels/ToolPanel.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "editor/model/EditorModel.h"
#include "editor/panels/AdjustPanel.h"
#include "editor/panels/ToolPanelContents.h"
#include "editor/panels/ToolPanelMetrics.h"
#include "kit/FloatingCard.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::toolPanel;

ToolPanel::ToolPanel(EditorModel& model, EditorTool tool, QWidget* parent)
    : QWidget(parent), model_(model), tool_(tool) {
    setFont(platform::ViewFonts::system(m::textPixelSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    build();
}

// Frame and adjust are built once; every other tool is built at three densities.
bool ToolPanel::hasDensities(EditorTool tool) { return tool != EditorTool::frame && tool != EditorTool::adjust; }

void ToolPanel::setTool(EditorTool tool) {
    if (tool == tool_) return;
    tool_ = tool;
    build();
}

void ToolPanel::build() {
    // Each row is the parent of its content, so deleting the rows removes the previous tool's
    // panels. Resetting shown_ makes density and content report none until choose runs.
    for (const Candidate& c : candidates_) delete c.row;
    candidates_.clear();
    shown_ = -1;
    // A single empty entry gives one candidate, which is asked for at full density.
    std::vector<std::optional<Density>> densities{std::nullopt};
    if (hasDensities(tool_)) densities = {Density::full, Density::compact, Density::minimal};
    for (const auto density : densities) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(int(m::childGap));
        // The adjust panel picks its own size for the width it gets: its row may narrow.
        layout->setSizeConstraint(tool_ == EditorTool::adjust ? QLayout::SetMinimumSize : QLayout::SetFixedSize);
        QWidget* content = makeToolPanelContent(tool_, model_, density.value_or(Density::full), row);
        layout->addWidget(content, 0, Qt::AlignVCenter);
        // Every row starts hidden; choose shows exactly one.
        row->hide();
        candidates_.push_back({row, content, density});
    }
    choose();
}

void ToolPanel::setOfferedWidth(int width) {
    if (width == offeredWidth_) return;
    offeredWidth_ = width;
    choose();
}

std::optional<ToolPanel::Density> ToolPanel::density() const {
    return shown_ < 0 ? std::nullopt : candidates_[size_t(shown_)].density;
}

QWidget* ToolPanel::content() const { return shown_ < 0 ? nullptr : candidates_[size_t(shown_)].content; }

QSize ToolPanel::rowSize(const Candidate& candidate) const {
    QSize row = candidate.row->sizeHint();
    if (const auto* adjust = qobject_cast<const AdjustPanel*>(candidate.content)) {
        // The adjust panel takes whatever width it chooses within the offered width less both side
        // paddings: an offer of 600 asks it for 572. The height stays the row's own hint.
        row.setWidth(adjust->sizeHintFor(offeredWidth_ - int(2 * m::sidePadding)).width());
    }
    return row;
}

QSize ToolPanel::cardSize(const Candidate& candidate) const {
    const QSize row = rowSize(candidate);
    // A row of 300×40 gives a card of 328×62.
    return {row.width() + int(2 * m::sidePadding), row.height() + int(2 * m::verticalPadding)};
}

std::vector<QSize> ToolPanel::candidateSizes() const {
    std::vector<QSize> sizes;
    for (const Candidate& c : candidates_) sizes.push_back(cardSize(c));
    return sizes;
}

void ToolPanel::choose() {
    if (candidates_.empty()) return;
    // Only the width decides; the last candidate stands when none fits.
    int index = int(candidates_.size()) - 1;
    for (size_t i = 0; i < candidates_.size(); ++i) {
        if (cardSize(candidates_[i]).width() <= offeredWidth_) {
            index = int(i);
            break;
        }
    }
    // Only the chosen row is visible.
    for (size_t i = 0; i < candidates_.size(); ++i) candidates_[i].row->setVisible(int(i) == index);
    const bool changed = index != shown_;
    shown_ = index;
    const Candidate& c = candidates_[size_t(shown_)];
    const QSize row = rowSize(c);
    c.row->setGeometry(int(m::sidePadding), int(m::verticalPadding), row.width(), row.height());
    // Repaints only when another candidate is shown.
    if (changed) update();
    // Compares the size with the last reported one, so cardSizeChanged fires only on a real
    // change. shownSize_ starts as an invalid QSize, so the first choose always reports.
    if (cardSize(c) != shownSize_) {
        shownSize_ = cardSize(c);
        updateGeometry();
        emit cardSizeChanged();
    }
}

QSize ToolPanel::sizeHint() const {
    return shown_ < 0 ? QSize(0, 0) : cardSize(candidates_[size_t(shown_)]);
}

bool ToolPanel::event(QEvent* event) {
    // A panel that grows or shrinks may change which density fits, and the card's size.
    if (event->type() == QEvent::LayoutRequest) choose();
    return QWidget::event(event);
}

void ToolPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    choose();
}

// The card takes the clicks that land on it, so they never reach the stage beneath.
void ToolPanel::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ToolPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The card fills the whole widget; the shown row is a child and paints on top of it.
    drawFloatingCard(p, QRectF(rect()), m::radius, platform::ViewPalette::from(palette()));
}

}  // namespace pelmora
