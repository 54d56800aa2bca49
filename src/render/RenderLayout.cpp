/*
 * Works out where everything in a beautified render goes. It measures the framed box from source
 * size, settings and scale, then its inset, the perspective projection under a tilt, and the
 * shadow margin plus padding. It then fits the canvas to an aspect, centres and shifts the shot,
 * and records the values each drawing stage reads. The helpers take settings that are already
 * clamped, and every public entry point clamps first. measure validates the source and the scale
 * before anything is computed, and canvas sides past canvasLimit, or NaN sides, raise
 * canvasTooLarge.
 */
#include "render/RenderLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/geometry/Rounding.h"
#include "render/FrameGeometry.h"
#include "render/RenderError.h"

namespace pelmora {

using platform::Point;
using platform::Rect;
using platform::roundHalfAway;
using platform::Size;

namespace {

constexpr double shadowTintStrength = 0.35;
// For example, a box 1000 wide at pan 45 shifts the shot 35 pixels sideways.
constexpr double tiltShift = 0.035;        // of the box width, at pan 45 or tilt 35
// The shift can never exceed 80% of the margin around the shot, whatever the box width.
constexpr double tiltShiftLimit = 0.8;     // of the margin
// The floor for the glass inner corner; see shotOutline.
constexpr double glassInnerCorner = 0.45;  // of the layout's corner radius

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// A canvas side that is NaN can come only from extreme inputs; it is refused like a side
// that is too long.
bool exceedsLimit(Size canvas) {
    // Comparisons with NaN are false, so NaN must be tested explicitly or it would slip past the
    // limit.
    return std::isnan(canvas.width) || std::isnan(canvas.height) ||
           canvas.width > RenderLayout::canvasLimit || canvas.height > RenderLayout::canvasLimit;
}

// Area of a quadrilateral by the shoelace formula.
double quadrilateralArea(const PerspectiveProjection& p) {
    // The corners go around the quadrilateral in order, as the shoelace sum needs. For a unit
    // square the sum is 2, giving an area of 1.
    const Point q[4] = {p.bottomLeft, p.bottomRight, p.topRight, p.topLeft};
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        const Point& a = q[i];
        const Point& b = q[(i + 1) % 4];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::abs(sum) / 2;
}

// The helpers below read settings that are already clamped; the public functions clamp first.

double insetPixelsOfClamped(Size source, const BeautifySettings& c, double scale) {
    // Frame styles that allow no border give no inset. Otherwise the inset is a share of the
    // framed width, scaled and rounded; for example, 1000 × 0.01 at scale 2 gives 20.
    if (!allowsBorder(c.frame)) return 0;
    const FrameGeometry g = FrameRenderer::geometry(source, c.frame);
    return roundHalfAway(scale * g.framedSize.width * c.inset.width);
}

std::vector<ShadowCast> shadowCastsOfClamped(const BeautifySettings& c, double boxWidth) {
    const double opacity = c.shadow.opacity;
    // Written as "not above 0" so that a NaN opacity or width also gives no casts.
    if (!(opacity > 0) || !(boxWidth > 0)) return {};
    const RGBAColor tint = RenderLayout::shadowTint(c.background);
    const double pan = radians(c.tilt.pan), tilt = radians(c.tilt.tilt);
    const double off = c.shadow.offsetY * boxWidth;
    // A positive tilt lengthens the drop; a positive pan moves the shadow left.
    const double dy = off + 2 * off * std::cos(pan) * std::sin(tilt);
    const double dx = -2 * off * std::sin(pan);
    const double blur = c.shadow.blur * boxWidth;
    const auto colored = [&](double alpha) { return RGBAColor{tint.red, tint.green, tint.blue, alpha}; };
    // A wide soft cast at the full offset with 1.6 × blur, and a tight one at a quarter of the
    // offset with 0.22 × blur. The height is stored as -dy, so a longer drop moves toward smaller
    // y.
    return {
        ShadowCast{{dx, -dy}, 1.6 * blur, colored(0.7 * opacity)},
        ShadowCast{{0.25 * dx, -0.25 * dy}, 0.22 * blur, colored(0.5 * opacity)},
    };
}

double shadowMarginOfClamped(BeautifySettings c, double boxWidth) {
    // Measured at full opacity, so fading the shadow never changes the canvas.
    c.shadow.opacity = 1;
    double margin = 0;
    for (const ShadowCast& cast : shadowCastsOfClamped(c, boxWidth)) {
        // Each cast needs its blur plus its larger offset component. For example, blur 10 with
        // offsets -20 and -20 makes the first cast need 16 + 20 = 36.
        margin = std::max(margin, cast.blur + std::max(std::abs(cast.offset.width),
                                                       std::abs(cast.offset.height)));
    }
    return margin;
}

Point tiltOffsetOfClamped(const TiltSettings& t, double boxWidth, double margin) {
    // A flat tilt, or a box or margin that is zero or NaN, gives no shift.
    if (t.isFlat() || !(boxWidth > 0) || !(margin > 0)) return {0, 0};
    const double a = tiltShift * boxWidth;
    const double limit = tiltShiftLimit * margin;
    // The x shift follows pan and the y shift goes against tilt, each clamped to the limit. For
    // example, with a box 1000 wide and a margin of 30, pan 45 gives 35, which is clamped to 24.
    return {std::clamp(a * t.pan / 45, -limit, limit), std::clamp(-a * t.tilt / 35, -limit, limit)};
}

GlowLayout glowLayoutOfClamped(const BeautifySettings& c, const Rect& r) {
    const double strength =
        c.background.kind() == Background::Kind::transparent ? 0 : c.glow.strength;
    if (!(strength > 0)) return {};
    // The radius is 0.75 of the diagonal; for example, a 400×300 rect has a diagonal of 500 and
    // gets a radius of 375. The centre then moves by up to 0.22 of the radius in the direction of
    // pan and tilt.
    const double radius = std::sqrt(r.width() * r.width() + r.height() * r.height()) * 1.5 * 0.5;
    if (!(radius > 0)) return {};
    const double pan = radians(c.tilt.pan), tilt = radians(c.tilt.tilt);
    return {strength, radius,
            {r.midX() + std::sin(pan) * 0.22 * radius,
             r.midY() - std::sin(tilt) * std::cos(pan) * 0.22 * radius}};
}

// Everything up to the canvas before the aspect: what the layout, the fitted size and the
// request scaling all measure the same way.
struct Measure {
    BeautifySettings clamped;
    // In output pixels, already rounded.
    double inset = 0;
    Size box;
    Rect screenRect;
    double cornerRadius = 0;
    // Set only when the tilt is not flat.
    std::optional<PerspectiveProjection> projection;
    Size shot;           // the projection's size, or the box when flat
    double margin = 0;   // shadow margin plus padding, not rounded
    Size canvas;
};

Measure measure(Size source, const BeautifySettings& settings, double scale) {
    // Throws emptySource or invalidScale before any settings are read.
    RenderLayout::validate(source.width, source.height, scale);
    Measure m;
    m.clamped = settings.clamped();
    const BeautifySettings& c = m.clamped;

    m.inset = insetPixelsOfClamped(source, c, scale);
    const FrameGeometry g = FrameRenderer::geometry(source, c.frame);
    // The framed size is scaled and rounded, then the inset is added on both sides. For example,
    // 1000×600 at scale 2 with an inset of 20 gives a box of 2040×1240.
    m.box = {roundHalfAway(g.framedSize.width * scale) + 2 * m.inset,
             roundHalfAway(g.framedSize.height * scale) + 2 * m.inset};
    const Rect& s = g.screenRect;
    // The screen rect is moved by the inset and scaled, but not rounded.
    m.screenRect = {m.inset + s.minX() * scale, m.inset + s.minY() * scale, s.width() * scale,
                    s.height() * scale};
    // A corner setting of 1 makes the radius half the shorter side, for example 620 for a
    // 2040×1240 box.
    m.cornerRadius = roundHalfAway(std::min(m.box.width, m.box.height) * 0.5 * c.cornerRadius);

    // How much of its bounding box a tilted shot covers: the padding shrinks by that share.
    double coverage = 1;
    if (c.tilt.isFlat()) {
        m.shot = m.box;
    } else {
        m.projection = PerspectiveProjection(m.box, c.tilt);
        m.shot = m.projection->size;
        const double bounds = m.shot.width * m.shot.height;
        // A degenerate bounding box leaves coverage at 1, and the ratio is capped at 1.
        if (bounds > 0) coverage = std::min(quadrilateralArea(*m.projection) / bounds, 1.0);
    }

    // For example, padding 0.1 on a box 2040 wide with coverage 0.8 gives 163.2, which rounds to
    // 163.
    const double pad = roundHalfAway(c.padding * m.box.width * coverage);
    m.margin = shadowMarginOfClamped(c, m.box.width) + pad;
    // The margin stays unrounded, so each canvas side is rounded just once.
    m.canvas = {roundHalfAway(m.shot.width + 2 * m.margin),
                roundHalfAway(m.shot.height + 2 * m.margin)};
    return m;
}

}  // namespace

RenderLayout::RenderLayout(Size source, const BeautifySettings& settings, double scale,
                           std::optional<double> aspect) {
    Measure m = measure(source, settings, scale);
    const BeautifySettings& c = m.clamped;

    // fitAspect only ever grows one side, and the limit is checked after it, so an aspect alone
    // can push a canvas past the limit.
    canvasSize = fitAspect(m.canvas, aspect);
    if (exceedsLimit(canvasSize)) throw RenderError::canvasTooLarge(canvasSize);

    // The shift is measured from the margin before the aspect is applied, so extra width from the
    // aspect does not allow a larger shift.
    const Point shift = tiltOffsetOfClamped(c.tilt, m.box.width, m.margin);
    // Centred with the unrounded shot size, so rounding happens once per coordinate.
    shotRect = {roundHalfAway((canvasSize.width - m.shot.width) / 2 + shift.x),
                roundHalfAway((canvasSize.height - m.shot.height) / 2 + shift.y),
                roundHalfAway(m.shot.width), roundHalfAway(m.shot.height)};
    sourcePixelSize = m.box;
    screenRect = m.screenRect;
    projection = m.projection;
    cornerRadius = m.cornerRadius;
    shadowCasts = shadowCastsOfClamped(c, m.box.width);
    focus = focusLayout(c.focus, m.box.width, m.screenRect);
    lightStrength = c.light.strength;
    sheenStrength = c.sheen.strength;
    insetWidth = m.inset;
    insetColor = c.inset.color;
    insetMatchesEdge = c.inset.matchesEdge;
    // At least one pixel: scale 0.4 gives 1 and scale 2.6 gives 3. Grain uses the same step.
    edgeWidth = std::max(roundHalfAway(scale), 1.0);
    edgeStrength = c.edge.strength;
    grainStrength = c.grain.strength;
    grainScale = edgeWidth;
    // The glow is placed from the rounded, shifted shot rect, so it moves with the tilt shift.
    glow = glowLayoutOfClamped(c, shotRect);
    tilt = c.tilt;
    frame = c.frame;
    // Kept so that shotOutline can recompute the frame geometry later.
    frameSource = source;
}

RenderLayout::RenderLayout(const platform::Image& source, const BeautifySettings& settings,
                           double scale, std::optional<double> aspect)
    : RenderLayout(source.size(), settings, scale, aspect) {}

void RenderLayout::validate(double width, double height, double scale) {
    // Each side must be finite and at least one pixel, so 0.5×100 is refused as an empty source.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1) {
        throw RenderError::emptySource({width, height});
    }
    // Written as "not above 0" so that a NaN scale is refused too.
    if (!std::isfinite(scale) || !(scale > 0)) throw RenderError::invalidScale(scale);
}

Size RenderLayout::naturalCanvas(Size source, const BeautifySettings& settings, double scale) {
    return measure(source, settings, scale).canvas;
}

// Measures in two passes because rounding, padding and shadow margins do not scale linearly. The
// canvas width at scale 1 gives the scale, and the height comes from a second measure at that
// scale. For example, 1200 wide at scale 1 with a requested width of 600 gives scale 0.5. The
// width returned is the one asked for, and no aspect is applied.
Size RenderLayout::fittedSize(Size source, const BeautifySettings& settings, double width) {
    const Size atOne = naturalCanvas(source, settings, 1);
    if (exceedsLimit(atOne)) throw RenderError::canvasTooLarge(atOne);
    // A canvas at most one pixel wide uses the requested width itself as the scale.
    const double scale = atOne.width > 1 ? width / atOne.width : width;
    const Size fitted = naturalCanvas(source, settings, scale);
    if (exceedsLimit(fitted)) throw RenderError::canvasTooLarge(fitted);
    return {width, fitted.height};
}

Size RenderLayout::fittedSize(const platform::Image& source, const BeautifySettings& settings,
                              double width) {
    return fittedSize(source.size(), settings, width);
}

double RenderLayout::insetPixels(double width, double height, const BeautifySettings& settings,
                                 double scale) {
    return insetPixelsOfClamped({width, height}, settings.clamped(), scale);
}

RGBAColor RenderLayout::shadowTint(const Background& background) {
    const RGBAColor black{0, 0, 0, 1};
    const std::optional<RGBAColor> color = background.representativeColor();
    if (!color) return black;
    // The tint keeps the hue, and its strength grows with saturation, up to 0.35. For example, (1,
    // 0.5, 0.5) gives t = 0.35 × 0.5 = 0.175 and the tint (0.175, 0.0875, 0.0875). Any grey gives
    // t = 0 and so black.
    const double top = std::max({color->red, color->green, color->blue});
    if (!(top > 0)) return black;
    const double bottom = std::min({color->red, color->green, color->blue});
    const double t = shadowTintStrength * (top - bottom) / top;
    return {color->red / top * t, color->green / top * t, color->blue / top * t, 1};
}

std::vector<ShadowCast> RenderLayout::shadowCastsFor(const BeautifySettings& settings,
                                                  double boxWidth) {
    return shadowCastsOfClamped(settings.clamped(), boxWidth);
}

double RenderLayout::shadowMargin(const BeautifySettings& settings, double boxWidth) {
    return shadowMarginOfClamped(settings.clamped(), boxWidth);
}

Point RenderLayout::tiltOffset(const BeautifySettings& settings, double boxWidth, double margin) {
    // Only the tilt is clamped here, since it is the only part of the settings this helper reads.
    return tiltOffsetOfClamped(settings.tilt.clamped(), boxWidth, margin);
}

GlowLayout RenderLayout::glowLayout(const BeautifySettings& settings, const Rect& shotRect) {
    return glowLayoutOfClamped(settings.clamped(), shotRect);
}

std::optional<FocusLayout> RenderLayout::focusLayout(const FocusSettings& focus, double boxWidth,
                                                     const Rect& screenRect) {
    const FocusSettings f = focus.clamped();
    // A strength that is zero or NaN gives no focus layout, so the drawing stages skip focus.
    if (!(f.strength > 0)) return std::nullopt;
    return FocusLayout{FocusLayout::areaIn(f, screenRect),
                       f.shape,
                       0.006 * boxWidth,
                       0.001 * f.strength * boxWidth,
                       0.5 * f.strength};
}

Size RenderLayout::fitAspect(Size canvas, std::optional<double> aspect) {
    // No aspect, a non-finite or non-positive aspect, or a canvas without height leaves the canvas
    // unchanged.
    if (!aspect || !std::isfinite(*aspect) || !(*aspect > 0) || !(canvas.height > 0)) {
        return canvas;
    }
    const double current = canvas.width / canvas.height;
    // The shorter side grows and the canvas never shrinks. For example, 1000×800 (1.25) at 16:9
    // becomes 1422×800.
    if (*aspect > current) return {roundHalfAway(*aspect * canvas.height), canvas.height};
    if (current > *aspect) return {canvas.width, roundHalfAway(canvas.width / *aspect)};
    return canvas;
}

RoundedRects RenderLayout::shotOutline() const {
    const FrameGeometry g = FrameRenderer::geometry(frameSource, frame);
    const double r = cornerRadius;
    const double framedWidth = g.framedSize.width;
    // Under glass, the screen rect is scaled from framed units to box pixels. The inner corner is
    // the radius minus the screen's left offset, but never less than 45% of it; for example, r =
    // 40 with an offset of 10 gives 30.
    if (framedWidth > 0 && frame == FrameStyle::glass) {
        // Under glass the shadow follows the screenshot inside the plate, not the plate.
        const double s = sourcePixelSize.width / framedWidth;
        const Rect q{g.screenRect.minX() * s, g.screenRect.minY() * s, g.screenRect.width() * s,
                     g.screenRect.height() * s};
        const double inner = std::max(r - q.minX(), glassInnerCorner * r);
        return {RoundedRect::fitting(q, inner)};
    }
    if (framedWidth > 0 && frame == FrameStyle::stack) {
        // The result of FrameRenderer::outline is used as present for the stack style.
        return *FrameRenderer::outline(FrameStyle::stack, frameSource,
                                       sourcePixelSize.width / framedWidth, r);
    }
    // Every other frame, and any frame whose framed width is zero, gets the whole box rounded by
    // the layout's corner radius.
    return {RoundedRect::fitting({0, 0, sourcePixelSize.width, sourcePixelSize.height}, r)};
}

}  // namespace pelmora
