#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Gradient.h"
#include "platform/image/Image.h"
#include "platform/graphics/Path.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/geometry/Size.h"

namespace pelmora::platform {

// How a drawing operation's colour meets what the bitmap holds.
enum class BlendMode {
    normal,      // source-over
    sourceAtop,  // source × destination alpha + destination × (1 − source alpha)
    copy,        // the source replaces the destination where it covers it
    clear,       // the destination becomes transparent where the source covers it
};

// How images drawn at another size are resampled: `none` takes the nearest pixel, `low`
// interpolates linearly, `medium` and `high` also average the image down first when it
// shrinks by more than half, which linear interpolation alone would alias.
enum class InterpolationQuality { none, low, medium, high };

// A shadow that every fill and stroke casts while it is set: the painted coverage moved by
// `offset` and blurred by `blur`, both in device pixels (y up) whatever the current
// transform, in `color` (its alpha times the coverage), composited beneath the drawing.
// The blur is a Gaussian of sigma blur / 3, so the shadow fades out within `blur` pixels
// of the shape.
struct Shadow {
    Size offset;
    double blur = 0;
    Color color{0, 0, 0, 1.0 / 3.0};

    bool operator==(const Shadow&) const = default;
};

// A drawing context on an 8-bit premultiplied sRGB bitmap, in the render engine's
// convention: one unit per pixel, origin at the bottom-left corner, y growing upward.
// The bitmap itself keeps its rows top first, and images and text come out upright.
// Drawing starts with the identity transform, no clip, opaque black fill and stroke, line
// width 1 with butt caps and miter joins (limit 10), alpha 1, normal blending, no shadow
// and medium interpolation. Paths fill by non-zero winding unless told otherwise, and
// fills, strokes and clips are antialiased.
class GraphicsContext {
public:
    // A context on a new transparent bitmap; nothing when a side is not positive or the
    // memory cannot be had.
    static std::optional<GraphicsContext> make(int width, int height);
    // A context drawing into `buffer`, which it owns until the image is taken.
    static std::optional<GraphicsContext> make(ImageBuffer buffer);

    GraphicsContext(GraphicsContext&&) noexcept;
    GraphicsContext& operator=(GraphicsContext&&) noexcept;
    ~GraphicsContext();

    int width() const;
    int height() const;

    // Graphics state: transform, clip, colours, line settings, alpha, blend mode, shadow
    // and interpolation are saved and restored together.
    void saveState();
    void restoreState();

    // Changes of the user space, applied before the current transform (so later drawing
    // is moved or scaled in the space it was already drawn in).
    void translate(double dx, double dy);
    void scale(double sx, double sy);

    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    void setAlpha(double alpha);
    void setBlendMode(BlendMode mode);
    void setShadow(const Shadow& shadow);
    void clearShadow();
    void setInterpolationQuality(InterpolationQuality quality);
    InterpolationQuality interpolationQuality() const;

    void fillPath(const Path& path, FillRule rule = FillRule::winding);
    void fillRect(const Rect& rect);
    void strokePath(const Path& path);
    // Makes every pixel of `rect` transparent, whatever blend mode and alpha are set.
    void clearRect(const Rect& rect);

    // Later drawing is limited to the inside of the path as well (clips only narrow).
    void clip(const Path& path, FillRule rule = FillRule::winding);
    void clipToRect(const Rect& rect);

    // Paints the gradient over the whole clip, each point taking the colour of its
    // projection onto the line from `start` to `end`.
    void drawLinearGradient(const Gradient& gradient, Point start, Point end, GradientExtension extension);
    // Paints the gradient across the circles interpolated between the start circle
    // (location 0) and the end circle (location 1). Exact when the start circle lies within
    // the end circle, which is how every radial gradient here is drawn.
    void drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius, Point endCenter,
                            double endRadius, GradientExtension extension);

    // Draws the image upright, stretched to `rect`.
    void drawImage(const Image& image, const Rect& rect);
    // Draws the image stretched to `tile`, repeated edge to edge in both directions over
    // the whole clip.
    void drawTiledImage(const Image& image, const Rect& tile);

    // A copy of what the bitmap holds now; drawing may go on. Nothing when memory runs out.
    std::optional<Image> makeImage() const;
    // Ends drawing and hands over the bitmap without copying it.
    Image takeImage() &&;

private:
    struct Impl;
    explicit GraphicsContext(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Saves a context's graphics state and restores it when it goes out of scope, however the
// scope is left. The context must outlive the guard and must not be taken from meanwhile.
class GraphicsStateGuard {
public:
    explicit GraphicsStateGuard(GraphicsContext& context) : context_(context) { context_.saveState(); }
    ~GraphicsStateGuard() { context_.restoreState(); }
    GraphicsStateGuard(const GraphicsStateGuard&) = delete;
    GraphicsStateGuard& operator=(const GraphicsStateGuard&) = delete;

private:
    GraphicsContext& context_;
};

}  // namespace pelmora::platform
