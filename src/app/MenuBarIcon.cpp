#include "app/MenuBarIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "platform/desktop/BundleInfo.h"

namespace pelmora {
namespace {

constexpr qreal iconPoints = 18;
constexpr qreal frameLineWidth = 1.6;
constexpr qreal ringLineWidth = 1.3;
constexpr qreal ringRadius = 1.85;
constexpr qreal dotRadius = 0.55;
constexpr QPointF starCentre{15.65, 15.65};
constexpr qreal starReach = 2.7;
constexpr qreal starWaist = 0.405;
constexpr QPointF ringCentres[] = {{5.6, 8.5}, {11.4, 8.5}};
// Half coverage: the least that keeps a pixel in the crisp mask.
constexpr int maskThreshold = 128;

// Three L-shaped marks on the frame from (1.25, 1.25) to (16.75, 16.75), arms 4 long; the
// top-right corner belongs to the star.
QPainterPath frameMarks() {
    QPainterPath path;
    path.moveTo(1.25, 5.25);
    path.lineTo(1.25, 1.25);
    path.lineTo(5.25, 1.25);
    path.moveTo(16.75, 5.25);
    path.lineTo(16.75, 1.25);
    path.lineTo(12.75, 1.25);
    path.moveTo(1.25, 12.75);
    path.lineTo(1.25, 16.75);
    path.lineTo(5.25, 16.75);
    return path;
}

// Concave sides: every curve pulls both control points to just off the centre.
QPainterPath star() {
    const QPointF c = starCentre;
    QPainterPath path;
    path.moveTo(c + QPointF(0, starReach));
    path.cubicTo(c + QPointF(starWaist, starWaist), c + QPointF(starWaist, starWaist), c + QPointF(starReach, 0));
    path.cubicTo(c + QPointF(starWaist, -starWaist), c + QPointF(starWaist, -starWaist), c + QPointF(0, -starReach));
    path.cubicTo(c + QPointF(-starWaist, -starWaist), c + QPointF(-starWaist, -starWaist), c + QPointF(-starReach, 0));
    path.cubicTo(c + QPointF(-starWaist, starWaist), c + QPointF(-starWaist, starWaist), c + QPointF(0, starReach));
    path.closeSubpath();
    return path;
}

void drawIcon(QPainter& painter) {
    // The shapes are given with y growing upwards from the bottom-left corner.
    painter.translate(0, iconPoints);
    painter.scale(1, -1);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.strokePath(frameMarks(), QPen(Qt::black, frameLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(star(), Qt::black);
    for (const QPointF& centre : ringCentres) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, ringLineWidth));
        painter.drawEllipse(centre, ringRadius, ringRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(centre, dotRadius, dotRadius);
    }
}

// Every pixel fully in or fully out.
void harden(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = qAlpha(row[x]) >= maskThreshold ? qRgba(0, 0, 0, 255) : 0;
    }
}

QPixmap tinted(const QImage& mask, QColor tint) {
    tint.setAlpha(255);
    QImage image = mask;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), tint);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(mask.devicePixelRatio());
    return pixmap;
}

}  // namespace

QImage menuBarIconMask(qreal scale) {
    const int side = qRound(iconPoints * scale);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    drawIcon(painter);
    painter.end();
    harden(image);
    image.setDevicePixelRatio(scale);
    return image;
}

QColor menuBarIconTint(const QPalette& palette) {
    QColor tint = palette.color(QPalette::Active, QPalette::WindowText);
    tint.setAlpha(255);
    return tint;
}

QIcon menuBarIcon(const QColor& tint) {
    QIcon icon;
    for (qreal scale : {1.0, 2.0}) icon.addPixmap(tinted(menuBarIconMask(scale), tint));
    return icon;
}

QString menuBarIconDescription() { return QString::fromStdString(platform::appDisplayName()); }

}  // namespace pelmora
