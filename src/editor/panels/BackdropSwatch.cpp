/*
 * Draws a preview of a backdrop with plain QPainter fills. A solid colour fills directly,
 * gradients and meshes become a diagonal linear gradient, and transparency becomes a checker
 * pattern. The static `paint` does all the drawing, so the swatch button can call it with its own
 * painter and rectangle, while paintEvent only passes the widget's rect and stored background.
 * setBackground repaints only when the new background differs from the stored one.
 */
#include "editor/panels/BackdropSwatch.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>

#include "kit/CheckerPattern.h"

namespace pelmora {

namespace {

QColor swatchColor(const RGBAColor& c) {
    // Each channel is clamped to 0..1 before conversion, so a red of 1.2 draws as 1.0.
    const auto unit = [](double v) { return float(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha));
}

// Evenly spaced stops along the top-left to bottom-right diagonal.
QLinearGradient diagonal(const QRectF& frame, const std::vector<RGBAColor>& colors) {
    QLinearGradient gradient(frame.topLeft(), frame.bottomRight());
    // With one colour, the loop below would divide by zero (size minus one is 0), so that colour
    // goes at both ends instead, giving a flat fill.
    if (colors.size() == 1) {
        gradient.setColorAt(0, swatchColor(colors.front()));
        gradient.setColorAt(1, swatchColor(colors.front()));
        return gradient;
    }
    for (std::size_t k = 0; k < colors.size(); ++k) {
        // Each stop sits at k/(n-1): with three colours the stops fall at 0, 0.5 and 1.
        gradient.setColorAt(double(k) / double(colors.size() - 1), swatchColor(colors[k]));
    }
    return gradient;
}

}  // namespace

BackdropSwatch::BackdropSwatch(Background background, QWidget* parent)
    : QWidget(parent), background_(std::move(background)) {}

void BackdropSwatch::setBackground(Background background) {
    if (background == background_) return;
    background_ = std::move(background);
    update();
}

void BackdropSwatch::paint(QPainter& painter, const QRectF& frame, const Background& background) {
    // The transparent case moves the painter, so the caller's state is saved here and restored at
    // the end.
    painter.save();
    switch (background.kind()) {
    case Background::Kind::solid:
        painter.fillRect(frame, swatchColor(background.asSolid()->color));
        break;
    case Background::Kind::linearGradient: {
        const auto* g = background.asLinearGradient();
        // Whatever its angle, the gradient is drawn from its two end colours, top-left to
        // bottom-right.
        painter.fillRect(frame, diagonal(frame, {g->from, g->to}));
        break;
    }
    case Background::Kind::mesh: {
        const auto* mesh = background.asMesh();
        // The base colour comes first, so it sits at the top-left, and the blob colours follow in
        // their order.
        std::vector<RGBAColor> colors{mesh->base};
        for (const MeshBlob& blob : mesh->blobs) colors.push_back(blob.color);
        painter.fillRect(frame, diagonal(frame, colors));
        break;
    }
    case Background::Kind::transparent:
        // CheckerPattern is given only a size, so the painter is moved to the frame's corner
        // first.
        painter.translate(frame.topLeft());
        CheckerPattern::paint(painter, frame.size(), CheckerPattern::Square::thirdOfHeight(), Qt::white,
                              CheckerPattern::swatchDark());
        break;
    }
    painter.restore();
}

void BackdropSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), background_);
}

}  // namespace pelmora
