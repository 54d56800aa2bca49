/*
 * Turns a ToolHint into one line of plain texts and key caps and paints it. parts picks which of
 * the hint's optional click, space and scroll texts appear for the density; rebuild lays them out
 * with the widget's current font into run_, which sizeHint and paintEvent both read. Setting an
 * equal hint and density does nothing, while a font change lays the line out again.
 */
#include "editor/panels/HintLine.h"

#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

#include "kit/ViewMetrics.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace {

QString text(const char* english) { return QCoreApplication::translate("HintLine", english); }
QString verbatim(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

HintLine::HintLine(ToolHint hint, ToolPanelDensity density, QWidget* parent)
    : QWidget(parent), hint_(std::move(hint)), density_(density) {
    rebuild();
}

void HintLine::setHint(ToolHint hint, ToolPanelDensity density) {
    // An equal hint and density return early, sparing a relayout.
    if (hint == hint_ && density == density_) return;
    hint_ = std::move(hint);
    density_ = density;
    rebuild();
}

// At full, with all three texts the order is click, dot, space key, space text, dot, shift-space
// key, "back", dot, scroll; with only click and scroll it is click, dot, scroll, as each dot is
// added only when a later item follows.
std::vector<InlinePart> HintLine::parts(const ToolHint& hint, ToolPanelDensity density) {
    using P = InlinePart;
    std::vector<P> parts;
    switch (density) {
    case ToolPanelDensity::minimal:
        break;
    case ToolPanelDensity::compact:
        // Compact shows the space key and its text, or nothing when the hint has no space text.
        if (hint.space) parts = {P::key("space"), P::plain(verbatim(*hint.space))};
        break;
    case ToolPanelDensity::full: {
        const QString dot = text("\u00b7");
        if (hint.click) {
            parts.push_back(P::plain(verbatim(*hint.click)));
            if (hint.space || hint.scroll) parts.push_back(P::plain(dot));
        }
        if (hint.space) {
            for (P part : {P::key("space"), P::plain(verbatim(*hint.space)), P::plain(dot), P::key("\u21e7 space"),
                           P::plain(text("back"))})
                parts.push_back(std::move(part));
            if (hint.scroll) parts.push_back(P::plain(dot));
        }
        if (hint.scroll) parts.push_back(P::plain(verbatim(*hint.scroll)));
        break;
    }
    }
    return parts;
}

void HintLine::rebuild() {
    // The run is measured with the font at this moment, which is why a font change has to call
    // rebuild again.
    run_ = InlineRun(parts(hint_, density_), font(), metrics::inlineRun::spacing);
    updateGeometry();
    update();
}

void HintLine::changeEvent(QEvent* event) {
    // The line sets no font of its own: it follows the one it is given.
    if (event->type() == QEvent::FontChange) rebuild();
    QWidget::changeEvent(event);
}

QSize HintLine::sizeHint() const {
    return {static_cast<int>(std::ceil(run_.size().width())), static_cast<int>(std::ceil(run_.size().height()))};
}

void HintLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto colors = platform::ViewPalette::from(palette());
    // The run is centred vertically with its top rounded to a whole point: a height of 22 and a
    // run 15 tall give 3.5, drawn at 4.
    run_.draw(p, QPointF(0, std::round((height() - run_.size().height()) / 2)), colors, colors.secondary);
}

}  // namespace pelmora
