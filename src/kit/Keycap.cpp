/*
 * Measures and draws key caps, both as a fixed-size widget and through static helpers, and lays
 * out lines that mix text with caps. Labels come from the platform's shortcut formatter. InlineRun
 * works out every part's rectangle once in its constructor; its draw only shifts those rectangles
 * by an origin.
 */
#include "kit/Keycap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "kit/ViewMetrics.h"
#include "platform/desktop/Formatters.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::keycap;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {

// Every cap is measured and drawn in this one font, so its size and its drawing agree.
QFont capFont() { return ViewFonts::system(m::fontSize, platform::FontWeight::medium); }

}  // namespace

Keycap::Keycap(std::string_view key, QWidget* parent) : QWidget(parent), key_(key) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString Keycap::labelFor(std::string_view key) {
    return QString::fromStdString(platform::shortcutDisplayText(key));
}

QSizeF Keycap::capSize(const QString& label) {
    const QFontMetricsF metrics(capFont());
    // Both sides are rounded up so the label is never clipped: an advance of 20.3 with a
    // horizontal padding of 6 gives ceil(32.3) = 33.
    return {std::ceil(metrics.horizontalAdvance(label) + 2 * m::paddingX),
            std::ceil(metrics.height() + 2 * m::paddingY)};
}

void Keycap::draw(QPainter& painter, const QRectF& rect, const QString& label, const ViewPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath cap;
    cap.addRoundedRect(rect, m::cornerRadius, m::cornerRadius);
    painter.fillPath(cap, ViewPalette::withOpacity(palette.primary, m::fillOpacity));
    // The border lies inside the cap's edge.
    const double half = m::borderWidth / 2;
    QPainterPath edge;
    edge.addRoundedRect(rect.adjusted(half, half, -half, -half), m::cornerRadius - half, m::cornerRadius - half);
    painter.setPen(QPen(ViewPalette::withOpacity(palette.primary, m::borderOpacity), m::borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge);
    painter.setFont(capFont());
    painter.setPen(ViewPalette::withOpacity(palette.primary, m::textOpacity));
    painter.drawText(rect, Qt::AlignCenter, label);
    painter.restore();
}

QSize Keycap::sizeHint() const { return capSize(label()).toSize(); }

void Keycap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QString shown = label();
    // The cap is drawn at its computed size from the top-left corner, not stretched to the
    // widget's current size.
    draw(p, QRectF(QPointF(), capSize(shown)), shown, ViewPalette::from(palette()));
}

QString InlinePart::label() const {
    // Only key caps turn their text into a desktop label; plain and secondary parts show their
    // text as it is.
    return kind == Kind::keycap ? Keycap::labelFor(text.toStdString()) : text;
}

InlineRun::InlineRun(std::vector<InlinePart> parts, QFont font, double spacing)
    : parts_(std::move(parts)), font_(std::move(font)) {
    const QFontMetricsF metrics(font_);
    // First pass: measure every part and keep the tallest, because vertical centring needs the
    // line's full height.
    std::vector<QSizeF> sizes;
    double height = 0;
    for (const InlinePart& part : parts_) {
        const QString shown = part.label();
        const QSizeF s = part.kind == InlinePart::Kind::keycap
                             ? Keycap::capSize(shown)
                             : QSizeF(std::ceil(metrics.horizontalAdvance(shown)), std::ceil(metrics.height()));
        sizes.push_back(s);
        height = std::max(height, s.height());
    }
    double x = 0;
    for (const QSizeF& s : sizes) {
        // Spacing goes between parts, never before the first.
        if (x > 0) x += spacing;
        // Each part is centred on the tallest and rounded to whole pixels: a text 14 high beside a
        // cap 20 high sits at y 3.
        rects_.emplace_back(QPointF(x, std::round((height - s.height()) / 2)), s);
        x += s.width();
    }
    // The width is the last part's right edge; an empty run is 0 by 0.
    size_ = {x, height};
}

void InlineRun::draw(QPainter& painter, const QPointF& origin, const ViewPalette& palette,
                     const QColor& textColor) const {
    painter.save();
    // parts_ and rects_ share their indices, since the constructor fills rects_ in the order of
    // parts_.
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const QRectF rect = rects_[i].translated(origin);
        const InlinePart& part = parts_[i];
        if (part.kind == InlinePart::Kind::keycap) {
            Keycap::draw(painter, rect, part.label(), palette);
            continue;
        }
        painter.setFont(font_);
        painter.setPen(part.kind == InlinePart::Kind::secondaryText ? palette.secondary : textColor);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part.text);
    }
    painter.restore();
}

}  // namespace pelmora
