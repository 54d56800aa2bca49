/*
 * Draws the tray icon from vector shapes on an 18-point grid and hardens them into a mask whose
 * pixels are fully opaque or fully clear. The mask is then coloured with a tint and, when the look
 * asks, ringed with an outline. menuBarIconLook takes the tint from the panel's foreground or the
 * palette's window text, and picks the outline by contrast. The icon engine redraws the picture at
 * each requested size and device pixel ratio rather than scaling a bitmap.
 */
#include "app/MenuBarIcon.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/TrayPanel.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {
namespace {

// Side of the design grid; every scale multiplies it.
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
    // Four points lie at starReach from the centre on the axes. Both control points of each curve
    // sit starWaist out along the diagonal between them, which pulls the sides inward.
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
    // Each ring is a stroked circle with a filled dot at its centre.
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
        // Writing QRgb per pixel relies on the 32-bit ARGB32_Premultiplied format menuBarIconMask
        // creates.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = qAlpha(row[x]) >= maskThreshold ? qRgba(0, 0, 0, 255) : 0;
    }
}

// Pixels within `radius` of the drawing, the drawing itself left out: where the outline goes.
bool nearDrawing(const QImage& mask, int x, int y, int radius) {
    // Compares squared distances. For radius 2 this checks 13 offsets. The centre is among them,
    // but callers pass only clear pixels.
    const int reach = radius * radius;   // a round pen tip
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (dx * dx + dy * dy > reach || nx < 0 || ny < 0 || nx >= mask.width() || ny >= mask.height()) continue;
            if (qAlpha(mask.pixel(nx, ny)) != 0) return true;
        }
    }
    return false;
}

QRgb opaque(const QColor& colour) { return qRgba(colour.red(), colour.green(), colour.blue(), 255); }

// Draws the picture afresh at each asked size, so the mask stays crisp at any panel height.
class MenuBarIconEngine : public QIconEngine {
public:
    explicit MenuBarIconEngine(MenuBarIconLook look) : look_(std::move(look)) {}

    QIconEngine* clone() const override { return new MenuBarIconEngine(look_); }
    QString key() const override { return QStringLiteral("pelmora.menubar"); }
    QString iconName() override { return look_.themeName; }
    bool isNull() override { return false; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        // The 18-point side and its double.
        const QSize side(qRound(iconPoints), qRound(iconPoints));
        return {side, side * 2};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        // Ignores mode and state and renders at ratio 1.
        return QPixmap::fromImage(pictureFor(size, 1));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QImage picture = pictureFor(rect.size(), ratio);
        if (picture.isNull()) return;
        const QSizeF shown = QSizeF(picture.size()) / ratio;
        QRectF target(QPointF(), shown);
        target.moveCenter(QRectF(rect).center());
        // Whole device pixels, so the crisp mask is not resampled.
        target.moveTopLeft(QPointF(std::round(target.left() * ratio), std::round(target.top() * ratio)) / ratio);
        painter->drawImage(target, picture);
    }

private:
    QImage pictureFor(const QSize& size, qreal ratio) const {
        // Uses the shorter side in device pixels. Under 1 pixel gives a null image, which paint
        // skips.
        const qreal side = std::min(size.width(), size.height()) * ratio;
        if (side < 1) return {};
        // Example: 22x22 at ratio 2 gives side 44 and scale 44/18 ≈ 2.44, so the mask is
        // qRound(43.9...) = 44 pixels.
        QImage picture = menuBarIconPicture(side / iconPoints, look_);
        picture.setDevicePixelRatio(ratio);
        return picture;
    }

    MenuBarIconLook look_;
};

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
    // The image's ratio is the scale, so its logical size stays near 18 points.
    image.setDevicePixelRatio(scale);
    return image;
}

QColor menuBarIconTint(const QPalette& palette) {
    QColor tint = palette.color(QPalette::Active, QPalette::WindowText);
    // Forced opaque so a translucent palette text colour still fills the mask fully.
    tint.setAlpha(255);
    return tint;
}

QString menuBarIconThemeName() { return QStringLiteral("pelmora-tray-symbolic"); }

MenuBarIconLook menuBarIconLook(const platform::TrayPanel& panel, const QPalette& palette,
                                bool themeHasSymbolicIcon) {
    // A panel that names its own foreground gets it with no outline and no theme name.
    if (panel.foreground) return {*panel.foreground, std::nullopt, {}};
    const QColor tint = menuBarIconTint(palette);
    // The theme name is handed over only when a status-notifier host exists and the theme has the
    // symbolic icon.
    const bool handsName = panel.hasStatusNotifierHost && themeHasSymbolicIcon;
    return {tint, menuBarIconOutline(tint), handsName ? menuBarIconThemeName() : QString()};
}

QColor menuBarIconOutline(const QColor& tint) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Picks whichever of black or white contrasts more with the tint; ties go to black.
    return platform::contrastRatio(tint, black) >= platform::contrastRatio(tint, white) ? black : white;
}

QImage menuBarIconPicture(qreal scale, const MenuBarIconLook& look) {
    const QImage mask = menuBarIconMask(scale);
    QImage picture(mask.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const QRgb tint = opaque(look.tint);
    const QRgb outline = look.outline ? opaque(*look.outline) : 0;
    // At least 1 pixel, otherwise the scale rounded: 2.44 gives 2.
    const int radius = std::max(1, qRound(scale));
    for (int y = 0; y < mask.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            // Mask pixels take the tint and nearby clear pixels the outline. Everything else stays
            // transparent from the fill.
            if (qAlpha(mask.pixel(x, y)) != 0) row[x] = tint;
            else if (look.outline && nearDrawing(mask, x, y, radius)) row[x] = outline;
        }
    }
    picture.setDevicePixelRatio(scale);
    return picture;
}

// QIcon takes ownership of the engine and copies it through clone.
QIcon menuBarIcon(const MenuBarIconLook& look) { return QIcon(new MenuBarIconEngine(look)); }

QString menuBarIconDescription() { return QString::fromStdString(platform::appDisplayName()); }

}  // namespace pelmora
