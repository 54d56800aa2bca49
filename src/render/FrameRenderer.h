#pragma once

#include <array>
#include <optional>
#include <vector>

#include "look/FrameStyle.h"
#include "look/RGBAColor.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/image/Image.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "render/FrameGeometry.h"

// The chrome drawn around a screenshot: window and browser bars, stacked sheets and the
// glass plate, each in a light and a dark variant chosen by the screenshot's brightness.
namespace pelmora::FrameRenderer {

// The colours of one window button: the ends of its vertical gradient and its rim.
struct TrafficLight {
    RGBAColor top;
    RGBAColor bottom;
    RGBAColor ring;

    bool operator==(const TrafficLight&) const = default;
};

// The three window buttons, left to right.
const std::array<TrafficLight, 3>& trafficLights();

// The greys of the window and browser chrome.
struct ChromePalette {
    RGBAColor barTop;
    RGBAColor barBottom;
    RGBAColor separator;   // the line between bar and screen
    RGBAColor icon;        // tool bar icons and placeholder text
    RGBAColor field;       // the address field

    static const ChromePalette& light();
    static const ChromePalette& dark();
    static const ChromePalette& forVariant(bool dark) { return dark ? ChromePalette::dark() : light(); }

    bool operator==(const ChromePalette&) const = default;
};

// What one framing call hands to the style's drawing: the context already scaled so that
// one frame unit is `scale` output pixels.
struct FrameContext {
    platform::GraphicsContext& context;
    FrameGeometry geometry;
    double scale = 1;      // output pixels per frame unit, sanitised
    double radius = 0;     // corner radius in frame units
    double hairline = 1;   // width of the thin lines in output pixels, sanitised
    bool dark = false;

    // The thin-line width in frame units.
    double hairlineUnits() const { return hairline / scale; }
};

// The screenshot framed in the style at `scale` output pixels per source pixel: a new
// bitmap of the framed size (rounded, at least 1 pixel a side), transparent outside the
// chrome. `radius` and `hairline` are in output pixels; a scale or hairline that is not
// positive and finite counts as 1, a negative radius as 0. `none` gives the image itself.
// Throws RenderError::contextCreationFailed when the bitmap cannot be made.
platform::Image framed(FrameStyle style, const platform::Image& image, double scale, double radius,
                       double hairline);

// The window and browser chrome: the screenshot, the bar with its buttons (and the browser
// tool bar), all inside the rounded outline, which is then stroked.
void drawWindowChrome(FrameStyle style, const FrameContext& frame, const platform::Image& image);

// The three buttons centred on the bar's middle line; returns the x at which the third ends.
double drawTrafficLights(platform::GraphicsContext& context, const platform::Rect& bar, double unit);

// Two sheets peeking out below the screenshot, which lies on an opaque plate.
void drawStack(const FrameContext& frame, const platform::Image& image);

// A translucent shaded plate around the screenshot, with the screenshot's shadow on it.
void drawGlass(const FrameContext& frame, const platform::Image& image);

// The colours at evenly spaced stops from 0 to 1; nothing for an empty list.
std::optional<platform::Gradient> gradient(const std::vector<RGBAColor>& colors);

// --- The browser tool bar.

// Where the tool bar's parts go, in frame units: everything follows the bar and the unit,
// and parts are dropped when the bar is too narrow for them.
struct BrowserBarLayout {
    double k = 0;           // base measure: a twelfth of a button's diameter
    double iconSize = 0;    // a: each icon fills a slot 2a wide around its centre
    double lineWidth = 1;
    double middleY = 0;     // the bar's middle line, where every icon is centred
    bool showsIcons = false;
    // Centres x of sidebar, back, forward, share, new tab and tab overview.
    std::array<double, 6> iconCentres{};
    std::optional<platform::Rect> field;   // the address field, when it fits
    double fieldCorner = 0;
    double fontSize = 0;    // of the placeholder text
    // The placeholder's baseline origin, when the text fits the field with room to spare.
    std::optional<platform::Point> textOrigin;
};

// The tool bar's layout for a bar, the frame unit and the x at which the buttons end.
BrowserBarLayout browserBarLayout(const platform::Rect& bar, double unit, double lightsEnd);

// The placeholder text of the address field.
inline constexpr const char* placeholderText = "Search or enter website name";

// Draws the tool bar after the buttons: icons, address field and placeholder text, each as
// far as it fits. Never fails.
void drawBrowserBar(platform::GraphicsContext& context, const platform::Rect& bar, double unit,
                    double lightsEnd, const ChromePalette& palette);

// Each adds its icon around (cx, cy) at size a and strokes it once with the stroke colour and
// line settings already set.
void drawSidebarIcon(platform::GraphicsContext& context, double cx, double cy, double a);
void drawShareIcon(platform::GraphicsContext& context, double cx, double cy, double a);
void drawTabsIcon(platform::GraphicsContext& context, double cx, double cy, double a);

// A composition colour as drawing takes it.
platform::Color drawingColor(const RGBAColor& color);

}  // namespace pelmora::FrameRenderer
