/*
 * Paints the export sheet's preview panel from ExportSheetModel state. The constructor takes the
 * model's current aspect and rendering state without animating. After that, three model signals
 * drive it: a new target size reshapes the frame, a new preview cross-fades over the old one, and
 * a change in rendering dims the picture and shows or hides the spinner. Animation callbacks and
 * the spinner timer write the shared levels (shownAspect_, previewLevel_, dimLevel_,
 * spinnerLevel_, spinnerAngle_) and call update(); paintEvent only reads them. The scaled image is
 * cached per preview ID and device size.
 */
#include "sheet/ExportPreviewBox.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include "kit/SoftShadow.h"
#include "sheet/ExportPreviewDrawing.h"
#include "sheet/ExportSheetModel.h"
#include "platform/ui/DevicePixels.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

using platform::Motion;
using platform::Spring;
using platform::Timing;
using platform::ViewPalette;

namespace {

// Ground opacities chosen by paintEvent from the palette: 0.18 of black when the palette is dark,
// 0.05 of the primary colour otherwise.
constexpr double darkGround = 0.18;     // black
constexpr double lightGround = 0.05;    // primary
constexpr double placeholderRadius = 6;
// Opacity of the primary colour in the placeholder; paintEvent also multiplies the shadow by it,
// so the placeholder's shadow is 0.35 × 0.08 = 0.028 opaque.
constexpr double placeholderFill = 0.08;
constexpr double shadowOpacity = 0.35;
constexpr double shadowBlur = 14;
constexpr double shadowDrop = 8;
// The dimLevel_ that renderingChanged animates to while a render runs; it returns to 1 when the
// render ends.
constexpr double renderingOpacity = 0.7;
constexpr double fadeSeconds = 0.28;
constexpr double dimSeconds = 0.2;
const Spring shapeSpring{0.38, 0.82};
constexpr double spinnerSide = 16;
constexpr double spinnerPadding = 8;
// The spinner grows from 0.8 to full size as spinnerLevel_ goes from 0 to 1.
constexpr double spinnerEntryScale = 0.8;
// One 30° step per tick, so twelve steps make a full turn in 960 ms.
constexpr int spinnerStepMs = 80;

}  // namespace

// Levels start at the model's present state with no animation, so a sheet opened mid-render shows
// dimmed, with its spinner, at once.
ExportPreviewBox::ExportPreviewBox(ExportSheetModel& model, QWidget* parent)
    : QWidget(parent), model_(model), spin_(new QTimer(this)) {
    setMinimumHeight(int(leastHeight));
    setMaximumHeight(int(boxHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    shownAspect_ = previewAspect();
    dimLevel_ = model_.isRendering() ? renderingOpacity : 1;
    spinnerLevel_ = model_.isRendering() ? 1 : 0;
    spin_->setInterval(spinnerStepMs);
    connect(spin_, &QTimer::timeout, this, [this] {
        // Advances one spoke; the modulo keeps the angle in 0…330, so spinnerAngle_ / 30 is a
        // spoke index 0…11 in paintSpinner.
        spinnerAngle_ = (spinnerAngle_ + 30) % 360;
        update();
    });
    // With animations off the timer stays stopped, yet spinnerLevel_ is still 1, so a still
    // spinner is drawn.
    if (model_.isRendering() && !Motion::animationsOff()) spin_->start();
    connect(&model_, &ExportSheetModel::targetSizeChanged, this, &ExportPreviewBox::reshape);
    connect(&model_, &ExportSheetModel::previewChanged, this, &ExportPreviewBox::previewArrived);
    connect(&model_, &ExportSheetModel::isRenderingChanged, this, &ExportPreviewBox::renderingChanged);
}

QSize ExportPreviewBox::sizeHint() const { return {480, int(boxHeight)}; }

double ExportPreviewBox::previewAspect() const {
    // The height check keeps a zero-height target from dividing by zero; without a usable target
    // the preview's own size is tried, then the shot's aspect.
    if (const auto target = model_.targetSize(); target && target->height > 0) return target->width / target->height;
    if (const auto& preview = model_.preview(); preview && preview->image.height() > 0) {
        return double(preview->image.width()) / preview->image.height();
    }
    return model_.shotAspect();
}

// Widest rect of `aspect` inside the inset space, centred. E.g. a 480 × 244 box leaves 444 × 208;
// aspect 16 ÷ 9 would need height 249.75, so height is held to 208 and width becomes about 369.8.
QRectF ExportPreviewBox::fittedRect(double aspect) const {
    const QRectF space = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // A zero, negative, NaN or infinite aspect, or an empty space, fills the whole inset space.
    if (!(aspect > 0) || !std::isfinite(aspect) || space.isEmpty()) return space;
    double width = space.width();
    double height = width / aspect;
    if (height > space.height()) {
        height = space.height();
        width = height * aspect;
    }
    return {space.center().x() - width / 2, space.center().y() - height / 2, width, height};
}

QRectF ExportPreviewBox::previewRect() const { return fittedRect(shownAspect_); }

bool ExportPreviewBox::showsSpinner() const { return model_.isRendering(); }

void ExportPreviewBox::reshape() {
    const double target = previewAspect();
    // The running spring is stopped first, leaving shownAspect_ where it was, so a new spring
    // starts from the current shape and a return to that shape simply stays put.
    if (shape_) shape_->stop();
    if (std::abs(target - shownAspect_) < 1e-9) return;
    shape_ = Motion::animate(this, shownAspect_, target, Timing::springy(shapeSpring), [this](const QVariant& v) {
        shownAspect_ = v.toDouble();
        update();
    });
}

void ExportPreviewBox::previewArrived() {
    // The last scaled image, still the old preview's, becomes the one faded out under the new;
    // before anything has been drawn there is none.
    if (!scaled_.isNull()) fadingOut_ = scaled_;
    if (fade_) fade_->stop();
    // Reset before the animation starts, so the next paint shows the old image under a fully
    // transparent new one.
    previewLevel_ = 0;
    fade_ = Motion::animate(this, 0.0, 1.0, Timing::linear(fadeSeconds), [this](const QVariant& v) {
        previewLevel_ = v.toDouble();
        // Once the new image is fully in, the old one is dropped and paintPreview draws the new
        // one alone.
        if (previewLevel_ >= 1) fadingOut_.reset();
        update();
    });
    // A new preview can change the aspect when no target size is known.
    reshape();
}

void ExportPreviewBox::renderingChanged() {
    const bool rendering = model_.isRendering();
    if (rendering && !Motion::animationsOff()) {
        spin_->start();
    } else {
        spin_->stop();
    }
    if (dim_) dim_->stop();
    // The dim animates from its current level to 0.7 or 1, so a reversal mid-way starts where it
    // stands; the spinner fades in or out over the same 0.2 s.
    const double from = dimLevel_;
    dim_ = Motion::animate(this, 0.0, 1.0, Timing::easeOut(dimSeconds), [this, from, rendering](const QVariant& v) {
        const double t = v.toDouble();
        dimLevel_ = from + ((rendering ? renderingOpacity : 1.0) - from) * t;
        spinnerLevel_ = rendering ? t : 1 - t;
        update();
    });
    reshape();
}

const QImage& ExportPreviewBox::scaledPreview(QSize deviceSize) {
    const auto& preview = model_.preview();
    if (!preview) {
        scaled_ = QImage();
        return scaled_;
    }
    // Rescaled only when the preview ID or the device size changes, so repaints of an unchanged
    // preview reuse the cache.
    if (scaledID_ != model_.previewID() || scaled_.size() != deviceSize) {
        scaledID_ = model_.previewID();
        scaled_ = preview->image.qImage().scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return scaled_;
}

void ExportPreviewBox::paintPreview(QPainter& p, const QRectF& frame) {
    const ViewPalette colors = ViewPalette::from(palette());
    const auto& preview = model_.preview();
    if (!preview) {
        p.setPen(Qt::NoPen);
        p.setBrush(ViewPalette::withOpacity(colors.primary, placeholderFill));
        p.drawRoundedRect(frame, placeholderRadius, placeholderRadius);
        return;
    }
    // Drawn at the output's own size, so corners, outline and squares keep its proportions.
    const QSizeF output(preview->image.width(), preview->image.height());
    const double dpr = platform::devicePixelRatio(p);
    // The frame's size in device pixels, at least 1 on each side, so the cached image matches the
    // screen's pixels.
    const QSize device(std::max(1, int(std::lround(frame.width() * dpr))),
                       std::max(1, int(std::lround(frame.height() * dpr))));
    const QImage& image = scaledPreview(device);
    p.save();
    p.translate(frame.topLeft());
    // E.g. a 1600 × 900 output in a 369.8 × 208 frame scales by about 0.231 on both axes.
    p.scale(frame.width() / output.width(), frame.height() / output.height());
    const QRectF whole(QPointF(0, 0), output);
    // Cross-fade: the old image is drawn fully, then the new one on top at previewLevel_ times the
    // painter's opacity.
    if (fadingOut_ && previewLevel_ < 1) {
        drawExportPreview(p, preview->checkerboard, *fadingOut_, whole, colors.separator);
        p.setOpacity(p.opacity() * previewLevel_);
    }
    drawExportPreview(p, preview->checkerboard, image, whole, colors.separator);
    p.restore();
}

void ExportPreviewBox::paintSpinner(QPainter& p) const {
    if (spinnerLevel_ <= 0) return;
    const ViewPalette colors = ViewPalette::from(palette());
    // A 32-unit disc (16 for the spinner plus 8 padding on each side), centred in the whole widget
    // rather than in the preview.
    const double side = spinnerSide + 2 * spinnerPadding;
    const QRectF circle(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    p.save();
    p.setOpacity(spinnerLevel_);
    const double scale = spinnerEntryScale + (1 - spinnerEntryScale) * spinnerLevel_;
    p.translate(circle.center());
    p.scale(scale, scale);
    p.translate(-circle.center());
    colors.paintMaterial(p, circle, side / 2);
    // Twelve spokes, the newest darkest, as the platform's small spinner.
    p.translate(circle.center());
    for (int i = 0; i < 12; ++i) {
        // Steps since spoke i was newest. At angle 90 the newest is spoke 3 (age 0, opacity 0.85);
        // spoke 2 has age 1 (0.79) and spoke 4 age 11 (0.19).
        const int age = ((spinnerAngle_ / 30) - i + 12) % 12;
        p.save();
        p.rotate(i * 30.0);
        p.setPen(QPen(ViewPalette::withOpacity(colors.primary, 0.85 - 0.06 * age), 1.6, Qt::SolidLine, Qt::RoundCap));
        // Each spoke runs from 7 to 4 units from the centre, pointing up before the rotation.
        p.drawLine(QPointF(0, -spinnerSide / 2 + 1), QPointF(0, -spinnerSide / 4));
        p.restore();
    }
    p.restore();
}

void ExportPreviewBox::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), groundRadius, groundRadius);
    // This clip outlasts the save/restore pair below, so the shadow, the preview and the spinner
    // all stay inside the rounded ground.
    p.setClipPath(ground);
    p.fillPath(ground, colors.isDark ? QColor::fromRgbF(0, 0, 0, float(darkGround))
                                     : ViewPalette::withOpacity(colors.primary, lightGround));

    const QRectF frame = previewRect();
    // The corner radius the preview will have at this frame size, so the shadow's corners follow
    // the preview's.
    const double radius = model_.preview() ? exportPreviewMeasures(frame.size()).cornerRadius : placeholderRadius;
    p.save();
    // The shadow and the preview share dimLevel_; the spinner is painted after the restore, so it
    // is never dimmed.
    p.setOpacity(dimLevel_);
    // The shadow follows what casts it: the faint placeholder casts a faint one.
    const double caster = model_.preview() ? 1 : placeholderFill;
    paintSoftShadow(p, frame, radius, QColor::fromRgbF(0, 0, 0, float(shadowOpacity * caster)), shadowBlur,
                    {0, shadowDrop});
    paintPreview(p, frame);
    p.restore();
    paintSpinner(p);
}

}  // namespace pelmora
