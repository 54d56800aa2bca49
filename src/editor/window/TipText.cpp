/*
 * Sets each walkthrough tip as an ordered list of plain text, key caps and a secondary dash,
 * joined into one InlineRun in the tip font. The widget sizes itself to that run and draws it
 * flush left, centred vertically.
 */
#include "editor/window/TipText.h"

#include <cmath>

#include <QCoreApplication>
#include <QPainter>

#include "editor/window/OverlayMetrics.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace {

// Translations are looked up under the TipText context.
QString text(const char* english) { return QCoreApplication::translate("TipText", english); }

}  // namespace

TipText::TipText(EditorTip tip, QWidget* parent) : QWidget(parent), tip_(tip), run_(run(tip)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::vector<InlinePart> TipText::parts(EditorTip tip) {
    using P = InlinePart;
    switch (tip) {
    case EditorTip::space:
        return {P::plain(text("Press")), P::key("space"), P::plain(text("to try another look"))};
    case EditorTip::tilt:
        return {P::plain(text("Click the picture to tilt it"))};
    case EditorTip::tools:
        return {P::key("1"), P::secondary(QStringLiteral("\u2013")), P::key("6"), P::plain(text("switch tools"))};
    case EditorTip::copy:
        return {P::key("\u2318"), P::key("C"), P::plain(text("copies the image"))};
    case EditorTip::depth:
        return {P::key("D"), P::plain(text("turns 3D on or off"))};
    }
    // Reached only for a value outside the listed cases, giving an empty run.
    return {};
}

InlineRun TipText::run(EditorTip tip) {
    return InlineRun(parts(tip), platform::ViewFonts::system(overlay::tip::textSize), metrics::inlineRun::spacing);
}

QSize TipText::sizeHint() const {
    // Rounded up so the widget is never narrower or shorter than the run.
    return {static_cast<int>(std::ceil(run_.size().width())), static_cast<int>(std::ceil(run_.size().height()))};
}

void TipText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const auto colors = platform::ViewPalette::from(palette());
    // The run is centred vertically and rounded to a whole pixel.
    run_.draw(p, QPointF(0, std::round((height() - run_.size().height()) / 2)), colors, colors.primary);
}

}  // namespace pelmora
