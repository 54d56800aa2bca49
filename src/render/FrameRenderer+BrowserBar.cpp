/*
 * Lays out and draws the browser tool bar that drawWindowChrome adds after the traffic lights.
 * browserBarLayout measures the bar, the unit and the x where the buttons end, and drops the
 * icons, then the address field, then the placeholder text as room runs out. drawBrowserBar
 * recomputes that layout and draws only what it holds. Every measure is a multiple of k, so the
 * bar keeps its proportions at any unit.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include <QString>

#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"
#include "render/FrameRenderer.h"

namespace pelmora::FrameRenderer {

using platform::GraphicsContext;
using platform::Path;
using platform::Point;
using platform::Rect;

namespace {

// Measures in twelfths of a button's diameter (k).
constexpr double iconSlot = 8.5;       // a, half an icon's slot
constexpr double lineMeasure = 1.45;
constexpr double outerGap = 22;
constexpr double backOffset = 38;      // from the sidebar icon's centre
constexpr double forwardOffset = 66;
constexpr double plusOffset = 38;      // from the tab overview icon's centre
constexpr double shareOffset = 76;
constexpr double leastRoom = 40;       // below this between the icons, nothing is drawn
constexpr double fieldHeight = 30;
constexpr double fieldCorner = 8;
constexpr double fieldMargin = 24;
constexpr double leastField = 60;
constexpr double fontMeasure = 13;
constexpr double textRoom = 26;        // one font size of room on each side of the text
constexpr double widestField = 0.42;   // of the bar's width

// Built once on first use and shared by the layout's measurement and the drawing, so the measured
// text is the drawn text.
const QString& placeholder() {
    static const QString text = QString::fromUtf8(placeholderText);
    return text;
}

void strokePolyline(GraphicsContext& ctx, std::initializer_list<Point> points) {
    Path path;
    for (const Point& p : points) {
        if (path.hasCurrentPoint()) path.lineTo(p);
        else path.moveTo(p);
    }
    ctx.strokePath(path);
}

}  // namespace

BrowserBarLayout browserBarLayout(const Rect& bar, double unit, double lightsEnd) {
    BrowserBarLayout layout;
    // 0.0208 * unit is drawTrafficLights' button diameter D, so k = D / 12; with k = 2, a = 17 and
    // the line is 2.9 wide, never below 1.
    const double k = 0.0208 * unit / 12;
    const double a = iconSlot * k;
    layout.k = k;
    layout.iconSize = a;
    layout.lineWidth = std::max(lineMeasure * k, 1.0);
    layout.middleY = bar.midY();
    layout.fieldCorner = fieldCorner * k;
    layout.fontSize = fontMeasure * k;

    // Lf is the forward icon's right edge and Rf the share icon's left edge; with k = 2, a = 17:
    // Lf = L0 + 34 + 132 = L0 + 166 and Rf = R0 - 34 - 152 = R0 - 186.
    const double L0 = lightsEnd + outerGap * k;
    const double R0 = bar.maxX() - outerGap * k;
    const double Lf = L0 + 2 * a + forwardOffset * k;
    const double Rf = R0 - 2 * a - shareOffset * k;
    // Negated so a NaN measure also stops here, leaving no icons, field or text.
    if (!(Rf - Lf > leastRoom * k)) return layout;

    layout.showsIcons = true;
    layout.iconCentres = {L0 + a,
                          L0 + a + backOffset * k,
                          L0 + a + forwardOffset * k,
                          R0 - a - shareOffset * k,
                          R0 - a - plusOffset * k,
                          R0 - a};

    // The field is centred on the bar, not on the room between the icons.
    const double mx = bar.midX();
    // The half-width follows the nearer icon group less 24k, the width at most 42 % of the bar.
    // Example k = 2, bar 1000 wide, mx = 500, Lf = 300, Rf = 800: half = min(200, 300) - 48 = 152,
    // fw = min(304, 420) = 304, above 120, so the field spans x 348 to 652.
    const double half = std::min(mx - Lf, Rf - mx) - fieldMargin * k;
    const double fw = std::min(2 * half, widestField * bar.width());
    if (!(fw > leastField * k)) return layout;
    const double m = layout.middleY;
    const Rect field{mx - fw / 2, m - fieldHeight / 2 * k, fw, fieldHeight * k};
    layout.field = field;

    // Measured by the font engine at the fractional size itself, so the fit is honest.
    const auto font = platform::Font::userInterface(layout.fontSize);
    if (!font) return layout;
    const Rect ink = font->glyphBounds(placeholder());
    // In that example the placeholder's ink must be narrower than 304 - 52 = 252.
    if (!(fw - textRoom * k > ink.width())) return layout;
    // Subtracting the ink's left bearing centres the glyphs' ink, not their advance; the baseline
    // sits below the middle line by half of ascent minus descent.
    layout.textOrigin = Point{field.midX() - ink.width() / 2 - ink.minX(),
                              m - (font->ascent() - font->descent()) / 2};
    return layout;
}

void drawBrowserBar(GraphicsContext& ctx, const Rect& bar, double unit, double lightsEnd,
                    const ChromePalette& palette) {
    const BrowserBarLayout layout = browserBarLayout(bar, unit, lightsEnd);
    // Set before the early return and never restored here; drawWindowChrome calls this inside its
    // own state guard.
    ctx.setLineWidth(layout.lineWidth);
    ctx.setLineCap(platform::LineCap::round);
    ctx.setLineJoin(platform::LineJoin::round);
    if (!layout.showsIcons) return;

    const double a = layout.iconSize;
    const double m = layout.middleY;
    const auto& x = layout.iconCentres;
    const platform::Color icon = drawingColor(palette.icon);

    ctx.setStrokeColor(icon);
    drawSidebarIcon(ctx, x[0], m, a);
    strokePolyline(ctx, {{x[1] + 0.31 * a, m + 0.62 * a}, {x[1] - 0.31 * a, m}, {x[1] + 0.31 * a, m - 0.62 * a}});

    // Forward is dimmed: there is nowhere to go forward to.
    ctx.setStrokeColor({icon.red, icon.green, icon.blue, 0.35});
    strokePolyline(ctx, {{x[2] - 0.31 * a, m + 0.62 * a}, {x[2] + 0.31 * a, m}, {x[2] - 0.31 * a, m - 0.62 * a}});

    ctx.setStrokeColor(icon);
    drawShareIcon(ctx, x[3], m, a);
    // Both bars, each 1.6a long, are sub-paths of one path stroked once.
    Path plus;
    plus.moveTo({x[4] - 0.8 * a, m});
    plus.lineTo({x[4] + 0.8 * a, m});
    plus.moveTo({x[4], m - 0.8 * a});
    plus.lineTo({x[4], m + 0.8 * a});
    ctx.strokePath(plus);
    drawTabsIcon(ctx, x[5], m, a);

    if (!layout.field) return;
    ctx.setFillColor(drawingColor(palette.field));
    ctx.fillPath(Path::roundedRect(*layout.field, layout.fieldCorner, layout.fieldCorner));

    if (!layout.textOrigin) return;
    const auto font = platform::Font::userInterface(layout.fontSize);
    if (!font) return;
    ctx.setFillColor({icon.red, icon.green, icon.blue, 0.85});
    ctx.fillPath(font->path(placeholder(), *layout.textOrigin));
}

void drawSidebarIcon(GraphicsContext& ctx, double cx, double cy, double a) {
    const Rect box{cx - a, cy - 0.78 * a, 2 * a, 1.56 * a};
    Path path = Path::roundedRect(box, 0.3 * a, 0.3 * a);
    const double divider = box.minX() + 0.36 * box.width();
    path.moveTo({divider, box.minY()});
    path.lineTo({divider, box.maxY()});
    ctx.strokePath(path);
}

// An open tray with a gap of 0.45 hw each side of the centre at its top, and an arrow shaft from
// 0.35a below the centre up to a above it, where the head meets.
void drawShareIcon(GraphicsContext& ctx, double cx, double cy, double a) {
    const double hw = 0.72 * a;
    const double top = cy + 0.15 * a;
    const double gap = 0.45 * hw;
    Path path;
    path.moveTo({cx - gap, top});
    path.lineTo({cx - hw, top});
    path.lineTo({cx - hw, cy - 0.9 * a});
    path.lineTo({cx + hw, cy - 0.9 * a});
    path.lineTo({cx + hw, top});
    path.lineTo({cx + gap, top});
    path.moveTo({cx, cy - 0.35 * a});
    path.lineTo({cx, cy + a});
    path.moveTo({cx - 0.4 * a, cy + 0.6 * a});
    path.lineTo({cx, cy + a});
    path.lineTo({cx + 0.4 * a, cy + 0.6 * a});
    ctx.strokePath(path);
}

// Two squares of side 1.3a, the front shifted 0.3 of a side left and down; the back shows its left
// edge above the front, its rounded top and its right edge.
void drawTabsIcon(GraphicsContext& ctx, double cx, double cy, double a) {
    constexpr double pi = std::numbers::pi;
    const double q = 1.3 * a;
    const double c = 0.2 * q;
    const Rect back{cx - 0.45 * q, cy - 0.25 * q, q, q};
    const Rect front{back.minX() - 0.3 * q, back.minY() - 0.3 * q, q, q};

    Path path = Path::roundedRect(front, c, c);
    // Only the part of the back square that the front one leaves visible.
    path.moveTo({back.minX(), front.maxY()});
    path.lineTo({back.minX(), back.maxY() - c});
    path.arc({back.minX() + c, back.maxY() - c}, c, pi, pi / 2, true);
    path.lineTo({back.maxX() - c, back.maxY()});
    path.arc({back.maxX() - c, back.maxY() - c}, c, pi / 2, 0, true);
    path.lineTo({back.maxX(), back.minY()});
    ctx.strokePath(path);
}

}  // namespace pelmora::FrameRenderer
