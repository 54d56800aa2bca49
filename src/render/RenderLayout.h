#pragma once

#include <optional>
#include <vector>

#include "look/BeautifySettings.h"
#include "look/GlowLayout.h"
#include "look/RGBAColor.h"
#include "look/ShadowCast.h"
#include "platform/image/Image.h"
#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/geometry/Size.h"
#include "platform/graphics/Path.h"
#include "render/FocusLayout.h"
#include "render/PerspectiveProjection.h"
#include "render/RoundedRect.h"

namespace pelmora {

// The whole geometry of one render in pixels (origin bottom-left, y up), worked out before
// anything is drawn. It depends only on the source's pixel size, the clamped settings, the
// scale and the aspect, so every stage that computes it for the same inputs gets the same
// layout. The box is the flat shot surface: the framed screenshot at the render scale with
// the border around it.
struct RenderLayout {
    // The largest canvas side a render may have.
    static constexpr double canvasLimit = 20000;

    platform::Size canvasSize;        // whole pixels, grown to the aspect
    platform::Rect shotRect;          // where the shot layer goes on the canvas
    platform::Size sourcePixelSize;   // the box
    platform::Rect screenRect;        // the screenshot inside the box, not rounded
    std::optional<PerspectiveProjection> projection;   // absent exactly when the shot is flat
    double cornerRadius = 0;
    std::vector<ShadowCast> shadowCasts;   // in drawing order
    std::optional<FocusLayout> focus;      // absent when the focus strength is 0
    double lightStrength = 0;
    double sheenStrength = 0;
    double insetWidth = 0;                 // whole pixels
    RGBAColor insetColor;
    bool insetMatchesEdge = false;
    double edgeWidth = 1;                  // one output pixel: the rim and the frame's hairline
    double edgeStrength = 0;
    double grainStrength = 0;
    double grainScale = 1;                 // grain cell multiplier, equal to edgeWidth
    GlowLayout glow;
    TiltSettings tilt;
    FrameStyle frame = FrameStyle::none;
    platform::Size frameSource;            // the source's pixel size, to remake the frame geometry

    RenderLayout() = default;

    // The layout of a source of this pixel size (or of this image) under the settings at the
    // scale, the canvas grown to the aspect when one is given. Throws RenderError:
    // emptySource, invalidScale, canvasTooLarge.
    RenderLayout(platform::Size source, const BeautifySettings& settings, double scale,
                 std::optional<double> aspect = std::nullopt);
    RenderLayout(const platform::Image& source, const BeautifySettings& settings, double scale,
                 std::optional<double> aspect = std::nullopt);

    bool operator==(const RenderLayout&) const = default;

    // Throws emptySource when a side is below 1 or not finite, then invalidScale when the
    // scale is not a finite number above 0.
    static void validate(double width, double height, double scale);

    // The canvas before any aspect growth and before the size limit is applied; validates
    // first (and throws as validate does). Request scaling and fitted sizes measure with it.
    static platform::Size naturalCanvas(platform::Size source, const BeautifySettings& settings,
                                        double scale);

    // The size of an output `width` pixels wide: that width and the height the canvas has at
    // the scale that makes it so wide. Throws RenderError.
    static platform::Size fittedSize(platform::Size source, const BeautifySettings& settings,
                                     double width);
    static platform::Size fittedSize(const platform::Image& source,
                                     const BeautifySettings& settings, double width);

    // The border width in whole pixels: a fraction of the framed width; 0 under stack and glass.
    static double insetPixels(double width, double height, const BeautifySettings& settings,
                              double scale);

    // The backdrop's hue at a brightness of at most 0.35, alpha 1; black for a grey or
    // transparent backdrop.
    static RGBAColor shadowTint(const Background& background);

    // The wide and the contact shadow pass for a box `boxWidth` pixels wide; none without
    // opacity or width. (Named apart from the field it fills.)
    static std::vector<ShadowCast> shadowCastsFor(const BeautifySettings& settings,
                                                  double boxWidth);

    // Room the shadow needs beyond the shot, whatever its opacity.
    static double shadowMargin(const BeautifySettings& settings, double boxWidth);

    // The shift of a tilted shot on the canvas, at most 0.8 of the margin each way.
    static platform::Point tiltOffset(const BeautifySettings& settings, double boxWidth,
                                      double margin);

    // The glow behind the shot rectangle; all zero without strength or on a transparent backdrop.
    static GlowLayout glowLayout(const BeautifySettings& settings, const platform::Rect& shotRect);

    // The focus effect for a box `boxWidth` wide whose screenshot lies at `screenRect`.
    static std::optional<FocusLayout> focusLayout(const FocusSettings& focus, double boxWidth,
                                                  const platform::Rect& screenRect);

    // The canvas grown (never shrunk) to the aspect; unchanged without a usable aspect.
    static platform::Size fitAspect(platform::Size canvas, std::optional<double> aspect);

    // The flat shot's outline in box pixels, as the union of rounded rectangles: the screenshot
    // inside the plate under glass, the screenshot and its sheets under stack, the box otherwise.
    RoundedRects shotOutline() const;

    // --- Stage mappings for the focus tools. The stage shows the whole canvas scaled to
    // `stageSize` points, origin top-left, y down.

    // The focus coordinates (fractions of the screenshot, y from the top) under a stage point;
    // nothing for an empty stage or screenshot, or where a tilted shot has no inverse.
    std::optional<platform::Point> shotPoint(platform::Point stagePoint,
                                             platform::Size stageSize) const;

    // The outline of the focus area in stage points (made for any strength); empty when the
    // canvas has no area.
    platform::Path focusOutline(const FocusSettings& focus, platform::Size stageSize) const;

    // The eight handles of the focus area in stage points: bottom-left, bottom-centre,
    // bottom-right, right-centre, top-right, top-centre, top-left, left-centre. Empty when
    // the canvas has no area.
    std::vector<platform::Point> focusHandles(const FocusSettings& focus,
                                              platform::Size stageSize) const;
};

}  // namespace pelmora
