/*
 * Frames a screenshot: framed sanitises scale, radius and hairline, makes a bitmap of the framed
 * size, scales its context so one frame unit spans scale pixels, picks the light or dark variant
 * from the shot's average luminance and hands a FrameContext to the style's drawing.
 * drawWindowChrome, drawStack and drawGlass place the image in the geometry's screen rectangle and
 * build their chrome from shared helpers for rounded shapes, inner strokes, gradients and
 * unit-based shadows. Clip, shadow and line changes are wrapped in state guards.
 */
#include "render/FrameRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics/Path.h"
#include "platform/geometry/Rounding.h"
#include "render/RenderError.h"
#include "render/ScreenshotSample.h"

namespace pelmora::FrameRenderer {

using platform::Color;
using platform::GraphicsContext;
using platform::Image;
using platform::Path;
using platform::Point;
using platform::Rect;
using platform::Shadow;
using platform::Size;

namespace {

// A screenshot whose average colour is darker than this gets the dark chrome.
constexpr double darkLuminance = 0.18;

RGBAColor grey(double v, double alpha = 1) { return {v, v, v, alpha}; }
RGBAColor bytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0, 1}; }

Rect inset(const Rect& r, double d) { return {r.minX() + d, r.minY() + d, r.width() - 2 * d, r.height() - 2 * d}; }

// The radius a rounded rectangle actually gets: limited to half of each side, not below 0.
double corner(const Rect& r, double radius) {
    // Example: a 10 x 4 rectangle asked for radius 5 gets 2; a negative radius gets 0.
    const double c = std::min({radius, r.width() / 2, r.height() / 2});
    return c > 0 ? c : 0;
}

Path rounded(const Rect& r, double radius) {
    const double c = corner(r, radius);
    return Path::roundedRect(r, c, c);
}

// A thin line just inside the rounded rectangle `r`, `depth` line widths in from its edge
// (0.5 for the outermost line), its corners following `radius`.
void strokeInside(GraphicsContext& ctx, const Rect& r, double radius, double line, double depth,
                  const RGBAColor& color) {
    // A stroke straddles its path, so insetting by depth line widths puts a depth 0.5 line's outer
    // edge on r's edge and a depth 1.5 line just inside it; the radius shrinks by the same amount
    // so corners stay concentric.
    const double d = depth * line;
    const platform::GraphicsStateGuard saved(ctx);
    ctx.setLineWidth(line);
    ctx.setStrokeColor(drawingColor(color));
    ctx.strokePath(rounded(inset(r, d), radius - d));
}

// Clips to the path and paints the gradient from the top of its bounding box (first colour)
// to the bottom (last colour).
void fillGradient(GraphicsContext& ctx, const Path& path, const std::vector<RGBAColor>& colors) {
    const auto ramp = gradient(colors);
    if (!ramp) return;
    const Rect box = path.boundingBox();
    const platform::GraphicsStateGuard saved(ctx);
    ctx.clip(path);
    // y grows upward, so maxY is the top; extending both ends paints the end colours over the rest
    // of the clip.
    ctx.drawLinearGradient(*ramp, {box.midX(), box.maxY()}, {box.midX(), box.minY()},
                           platform::GradientExtension::both());
}

void fill(GraphicsContext& ctx, const Path& path, const RGBAColor& color) {
    ctx.setFillColor(drawingColor(color));
    ctx.fillPath(path);
}

void drawImageClipped(GraphicsContext& ctx, const Image& image, const Path& clip, const Rect& rect) {
    const platform::GraphicsStateGuard saved(ctx);
    ctx.clip(clip);
    ctx.drawImage(image, rect);
}

// A drop shadow whose geometry is given in frame units, set in output pixels.
Shadow dropShadow(const FrameContext& frame, double offsetY, double blur, const RGBAColor& color) {
    // Example: unit 1000 at scale 2 gives k = 2000, so an offset of -0.003 is 6 pixels down and a
    // blur of 0.012 is 24 pixels.
    const double k = frame.geometry.unit * frame.scale;
    return {{0, offsetY * k}, blur * k, drawingColor(color)};
}

int bitmapSide(double framedSide, double scale, Size refused) {
    const auto n = platform::roundedInt(scale * framedSide);
    // A side that cannot be rounded to an integer, or exceeds an int, refuses the render with the
    // exact framed size; a side rounding to 0 becomes 1.
    if (!n || *n > std::numeric_limits<int>::max()) throw RenderError::contextCreationFailed(refused);
    return int(std::max<std::int64_t>(1, *n));
}

}  // namespace

const std::array<TrafficLight, 3>& trafficLights() {
    static const std::array<TrafficLight, 3> lights{{
        {bytes(255, 106, 98), bytes(254, 85, 76), bytes(224, 68, 62)},
        {bytes(255, 197, 61), bytes(253, 183, 39), bytes(222, 161, 35)},
        {bytes(51, 208, 74), bytes(39, 194, 60), bytes(26, 171, 41)},
    }};
    return lights;
}

const ChromePalette& ChromePalette::light() {
    static const ChromePalette palette{grey(0.965), grey(0.925), grey(0.8), grey(0.48), grey(0.885)};
    return palette;
}

const ChromePalette& ChromePalette::dark() {
    static const ChromePalette palette{grey(0.235), grey(0.2), grey(0.08), grey(0.66), grey(0.3)};
    return palette;
}

Color drawingColor(const RGBAColor& c) { return {c.red, c.green, c.blue, c.alpha}; }

std::optional<platform::Gradient> gradient(const std::vector<RGBAColor>& colors) {
    if (colors.empty()) return std::nullopt;
    std::vector<Color> drawing;
    drawing.reserve(colors.size());
    for (const RGBAColor& c : colors) drawing.push_back(drawingColor(c));
    return platform::Gradient::evenlySpaced(drawing);
}

Image framed(FrameStyle style, const Image& image, double scale, double radius, double hairline) {
    // Nothing is drawn or rescaled for none: the caller gets the given image back.
    if (style == FrameStyle::none) return image;

    const FrameGeometry g = geometry(image.size(), style);
    const double s = scale > 0 && std::isfinite(scale) ? scale : 1;
    const double exactW = s * g.framedSize.width, exactH = s * g.framedSize.height;
    const Size refused{std::max(1.0, platform::roundHalfAway(exactW)), std::max(1.0, platform::roundHalfAway(exactH))};
    const int W = bitmapSide(g.framedSize.width, s, refused);
    const int H = bitmapSide(g.framedSize.height, s, refused);

    auto made = GraphicsContext::make(W, H);
    if (!made) throw RenderError::contextCreationFailed({double(W), double(H)});
    GraphicsContext& ctx = *made;
    ctx.setInterpolationQuality(platform::InterpolationQuality::high);

    const double line = hairline > 0 && std::isfinite(hairline) ? hairline : 1;
    // The context is scaled by s, so the pixel radius divided by s is in frame units; std::max
    // returns a NaN first argument unchanged, which the isnan test below turns into 0.
    const double R = std::max(radius, 0.0) / s;   // a NaN radius counts as 0 too
    const bool dark = averageColor(image).relativeLuminance() < darkLuminance;

    // Scaled before any drawing, so every style works in the geometry's frame units.
    ctx.scale(s, s);
    const FrameContext frame{ctx, g, s, std::isnan(R) ? 0 : R, line, dark};
    switch (style) {
    case FrameStyle::window:
    case FrameStyle::browser: drawWindowChrome(style, frame, image); break;
    case FrameStyle::stack: drawStack(frame, image); break;
    case FrameStyle::glass: drawGlass(frame, image); break;
    case FrameStyle::none: break;
    }
    return std::move(ctx).takeImage();
}

void drawWindowChrome(FrameStyle style, const FrameContext& frame, const Image& image) {
    GraphicsContext& ctx = frame.context;
    const FrameGeometry& g = frame.geometry;
    const ChromePalette& palette = ChromePalette::forVariant(frame.dark);
    const Rect F{0, 0, g.framedSize.width, g.framedSize.height};
    const Rect& B = g.barRect;
    const double hl = frame.hairlineUnits();

    {
        const platform::GraphicsStateGuard saved(ctx);
        // Screenshot, bar, separator and buttons share one clip, so the screen's lower corners and
        // the bar's upper corners get the same radius.
        ctx.clip(rounded(F, frame.radius));
        ctx.drawImage(image, g.screenRect);
        fillGradient(ctx, Path::rect(B), {palette.barTop, palette.barBottom});
        ctx.setFillColor(drawingColor(palette.separator));
        // One hairline tall at the bar's lower edge, where it meets the screen.
        ctx.fillRect({B.minX(), B.minY(), B.width(), hl});
        const double lightsEnd = drawTrafficLights(ctx, B, g.unit);
        if (style == FrameStyle::browser) drawBrowserBar(ctx, B, g.unit, lightsEnd, palette);
    }

    // Outside the guard so the outline is not clipped; the dark variant adds a faint white line
    // one hairline further in.
    strokeInside(ctx, F, frame.radius, hl, 0.5, frame.dark ? RGBAColor{0, 0, 0, 0.7} : RGBAColor{0, 0, 0, 0.22});
    if (frame.dark) strokeInside(ctx, F, frame.radius, hl, 1.5, {1, 1, 1, 0.16});
}

double drawTrafficLights(GraphicsContext& ctx, const Rect& bar, double unit) {
    // Example unit 1000: D = 20.8, centres at 36.4, 71.1 and 105.9 from the bar's left, and the
    // returned end is 116.3.
    const double D = 0.0208 * unit;
    const double r = D / 2;
    const double x0 = bar.minX() + 1.75 * D;
    const double step = 1.67 * D;
    const double ring = D / 24;

    for (int i = 0; i < 3; ++i) {
        const TrafficLight& light = trafficLights()[size_t(i)];
        const Rect square{x0 + i * step - r, bar.midY() - r, D, D};
        fillGradient(ctx, Path::ellipse(square), {light.top, light.bottom});
        const platform::GraphicsStateGuard saved(ctx);
        ctx.setLineWidth(ring);
        ctx.setStrokeColor(drawingColor(light.ring));
        // Insetting by half the ring's width puts the ring's outer edge on the button's edge.
        ctx.strokePath(Path::ellipse(inset(square, D / 48)));
    }
    return x0 + 2 * step + r;
}

void drawStack(const FrameContext& frame, const Image& image) {
    GraphicsContext& ctx = frame.context;
    const bool dark = frame.dark;
    const double g = dark ? 1 : 0;
    const double hl = frame.hairlineUnits();
    const Rect& S = frame.geometry.screenRect;
    const Shadow shadow = dropShadow(frame, -0.003, 0.012, dark ? RGBAColor{0, 0, 0, 0.45} : RGBAColor{0, 0, 0, 0.16});
    const RGBAColor rim = grey(g, 0.1);

    // Back sheet first so the nearer one covers it; the loop stops at the two fills there are.
    const std::vector<Rect> sheets = stackLayers(frame.geometry, FrameStyle::stack);
    const RGBAColor sheetFills[2] = {grey(dark ? 0.17 : 0.84), grey(dark ? 0.22 : 0.92)};
    for (size_t i = 0; i < sheets.size() && i < 2; ++i) {
        {
            // Only the fill casts the shadow; the rim is stroked after the guard without one.
            const platform::GraphicsStateGuard saved(ctx);
            ctx.setShadow(shadow);
            fill(ctx, rounded(sheets[i], frame.radius), sheetFills[i]);
        }
        strokeInside(ctx, sheets[i], frame.radius, hl, 0.5, rim);
    }

    // The plate gives the screenshot an opaque base and casts its shadow.
    {
        const platform::GraphicsStateGuard saved(ctx);
        ctx.setShadow(shadow);
        fill(ctx, rounded(S, frame.radius), dark ? grey(0.1) : grey(1));
    }

    drawImageClipped(ctx, image, rounded(S, frame.radius), S);
    strokeInside(ctx, S, frame.radius, hl, 0.5, rim);
}

void drawGlass(const FrameContext& frame, const Image& image) {
    GraphicsContext& ctx = frame.context;
    const bool dark = frame.dark;
    const double g = dark ? 1 : 0;
    const double hl = frame.hairlineUnits();
    const double R = frame.radius;
    const Rect F{0, 0, frame.geometry.framedSize.width, frame.geometry.framedSize.height};
    const Rect& S = frame.geometry.screenRect;

    // The screen's corners follow the plate's, but never flatten below 0.45 of them.
    const double Ri = R - S.minX() > 0.45 * R ? R - S.minX() : 0.45 * R;
    const Path inner = rounded(S, Ri);
    const Path outer = rounded(F, R);

    {
        const platform::GraphicsStateGuard saved(ctx);
        Path ring = outer;
        ring.addPath(inner);
        // Outer plus inner under the even-odd rule leaves only the band between them, so the
        // gradient shades the plate and not the screen.
        ctx.clip(ring, platform::FillRule::evenOdd);
        fillGradient(ctx, outer, dark ? std::vector<RGBAColor>{{1, 1, 1, 0.22}, {1, 1, 1, 0.08}}
                                      : std::vector<RGBAColor>{{1, 1, 1, 0.55}, {1, 1, 1, 0.28}});
        // The fill lies outside the clip: only its shadow lands on the plate.
        ctx.setShadow(dropShadow(frame, -0.002, 0.014, dark ? RGBAColor{0, 0, 0, 0.55} : RGBAColor{0, 0, 0, 0.22}));
        fill(ctx, inner, {0, 0, 0, 1});
    }

    // A dark line on the plate's edge, then a light one just inside it.
    strokeInside(ctx, F, R, hl, 0.5, dark ? RGBAColor{0, 0, 0, 0.35} : RGBAColor{0, 0, 0, 0.1});
    strokeInside(ctx, F, R, hl, 1.5, dark ? RGBAColor{1, 1, 1, 0.35} : RGBAColor{1, 1, 1, 0.85});
    drawImageClipped(ctx, image, inner, S);
    // The screen's rim uses Ri, the same radius as its clip.
    strokeInside(ctx, S, Ri, hl, 0.5, grey(g, 0.12));
}

}  // namespace pelmora::FrameRenderer
