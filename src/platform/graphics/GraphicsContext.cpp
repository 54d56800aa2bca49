#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <QPainter>

#include "platform/filters/GaussianBlur.h"
#include "platform/graphics/GradientShading.h"
#include "platform/tasks/RenderPool.h"
#include "platform/geometry/Rounding.h"

namespace pelmora::platform {

namespace {

QColor qtColor(const Color& c) {
    auto unit = [](double v) { return float(clampedFinite(v, 0, 1)); };
    return QColor::fromRgbF(unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha));
}

QPainter::CompositionMode qtMode(BlendMode mode) {
    switch (mode) {
        case BlendMode::normal: return QPainter::CompositionMode_SourceOver;
        case BlendMode::sourceAtop: return QPainter::CompositionMode_SourceAtop;
        case BlendMode::copy: return QPainter::CompositionMode_Source;
        case BlendMode::clear: return QPainter::CompositionMode_Clear;
    }
    return QPainter::CompositionMode_SourceOver;
}

// Pixels of a gradient worked out at once before they are composited: enough rows to keep
// the render pool busy without holding a copy of a whole large canvas.
constexpr int gradientBandPixels = 1 << 20;

// From this many pixels on, an image, tiles or a fill are drawn on every core.
constexpr std::int64_t bandedPaintPixels = std::int64_t(1) << 20;

// A path of more elements is filled by the one painter: the painter of every band
// rasterises the whole path again.
constexpr int bandedFillElements = 1 << 12;

// The image averaged down when it is to shrink by more than half on a side, so that the
// linear interpolation that QPainter applies afterwards no longer skips pixels.
QImage prefiltered(const QImage& image, double deviceWidth, double deviceHeight) {
    const bool shrinkX = deviceWidth * 2 < image.width();
    const bool shrinkY = deviceHeight * 2 < image.height();
    if (!shrinkX && !shrinkY) return image;
    const int width = shrinkX ? std::max(1, int(std::ceil(deviceWidth))) : image.width();
    const int height = shrinkY ? std::max(1, int(std::ceil(deviceHeight))) : image.height();
    QImage shrunk = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return shrunk.isNull() ? image : shrunk;
}

QRect outwardRect(const QRectF& r) {
    // Callers pass rectangles already cut to the bitmap; a NaN coordinate gives nothing.
    for (double v : {r.left(), r.top(), r.right(), r.bottom()})
        if (!std::isfinite(v) || std::abs(v) > 1e9) return QRect();
    const int left = int(std::floor(r.left())), top = int(std::floor(r.top()));
    const int right = int(std::ceil(r.right())), bottom = int(std::ceil(r.bottom()));
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace

struct GraphicsContext::Impl {
    // A clip as it was set: its path in user space and the transform of the time. Its
    // QPainterPaths are made anew for each use: a QPainterPath keeps what painting converts
    // it to in data that its copies share, which painters on several threads must not share.
    struct Clip {
        Path path;
        FillRule rule;
        QTransform transform;

        QPainterPath user() const { return path.toQPainterPath(rule); }
        QPainterPath device() const { return transform.map(user()); }
    };

    struct State {
        Color fill{0, 0, 0, 1};
        Color stroke{0, 0, 0, 1};
        double lineWidth = 1;
        LineCap cap = LineCap::butt;
        LineJoin join = LineJoin::miter;
        double miterLimit = 10;
        double alpha = 1;
        BlendMode blend = BlendMode::normal;
        std::optional<Shadow> shadow;
        InterpolationQuality quality = InterpolationQuality::medium;
        // Every clip in the order it was set, for drawing that works out its own coverage or
        // paints with painters of its own: what QPainter gives back as its clip path is an
        // approximation.
        std::vector<Clip> clips;
    };

    explicit Impl(ImageBuffer b) : buffer(std::move(b)), painter(&buffer.qImage()) {
        // For fills, strokes and clips alike: without the hint Qt's clip edges are hard.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        // Device rows run top first; user space has its origin at the bottom-left.
        painter.setWorldTransform(QTransform(1, 0, 0, -1, 0, buffer.height()));
    }

    ImageBuffer buffer;
    QPainter painter;
    State state;
    std::vector<State> saved;

    QRectF deviceRect() const { return QRectF(0, 0, buffer.width(), buffer.height()); }

    // Where drawing can land, in device pixels: the bitmap, narrowed by the clip.
    QRectF drawableDeviceRect() const {
        if (!painter.hasClipping()) return deviceRect();
        return painter.worldTransform().mapRect(painter.clipBoundingRect()).intersected(deviceRect());
    }

    // The user-space rectangle that covers every device pixel.
    QRectF userRectCoveringDevice() const {
        return painter.worldTransform().inverted().mapRect(drawableDeviceRect());
    }

    void applyCompositing() {
        painter.setOpacity(clampedFinite(state.alpha, 0, 1));
        painter.setCompositionMode(qtMode(state.blend));
    }

    // Runs `paint` with the painter's state saved and restored, as a drawing over the device
    // rectangle `area`. Over a large area (the grain, a shadow or a surface on an exported
    // canvas) it runs on every core, each time on a painter of its own over the whole bitmap
    // with the same state and clips, clipped to a band of the area's rows besides: each pixel
    // comes out as the one painter gives it (moving the transform by a band's first row
    // instead shifts Qt's tiling by a row at places).
    // `bandable` false keeps the drawing on the one painter.
    template <typename Paint>
    void paintInBands(const QRectF& area, const Paint& paint, bool bandable = true) {
        const QRect rows = outwardRect(area.intersected(drawableDeviceRect()));
        if (!bandable || std::int64_t(rows.width()) * rows.height() < bandedPaintPixels) {
            painter.save();
            paint(painter);
            painter.restore();
            return;
        }
        // Rows are found here: asking the bitmap for one may detach it.
        std::uint8_t* bits = buffer.row(0);
        const std::int64_t stride = buffer.bytesPerLine();
        const QImage::Format format = buffer.qImage().format();
        const int width = buffer.width(), height = buffer.height();
        const QTransform world = painter.worldTransform();
        const QPainter::RenderHints hints = painter.renderHints();
        const QPainter::CompositionMode mode = painter.compositionMode();
        const double opacity = painter.opacity();
        RenderPool::shared().parallelFor(rows.height(), 64, [&](int begin, int end) {
            QImage whole(bits, width, height, qsizetype(stride), format);
            QPainter band(&whole);
            // The hints first, as the one painter had them when its clips were set.
            band.setRenderHints(hints);
            band.setClipRect(QRect(0, rows.y() + begin, width, end - begin));
            for (const Clip& clip : state.clips) {
                band.setWorldTransform(clip.transform);
                band.setClipPath(clip.user(), Qt::IntersectClip);
            }
            band.setCompositionMode(mode);
            band.setOpacity(opacity);
            band.setWorldTransform(world);
            paint(band);
        });
    }

    // Each band's painter fills a QPainterPath of its own, for the reason a clip's are made
    // anew; the one painter fills the path already made.
    void fill(const Path& path, FillRule rule, const Color& color) {
        const QPainterPath whole = path.toQPainterPath(rule);
        if (state.shadow) castShadow(whole, *state.shadow);
        applyCompositing();
        const QRectF area = painter.worldTransform().mapRect(whole.controlPointRect());
        const QBrush brush(qtColor(color));
        paintInBands(
            area, [&](QPainter& p) { p.fillPath(&p == &painter ? whole : path.toQPainterPath(rule), brush); },
            whole.elementCount() <= bandedFillElements);
    }

    // The coverage of `path` (user space), moved by the shadow's device offset and blurred,
    // painted in the shadow's colour. The coverage is rasterised into its own buffer that
    // reaches a blur radius beyond the visible area, so shapes partly or wholly outside the
    // bitmap still cast their shadow into it and nothing is cut at the bitmap's edge.
    void castShadow(const QPainterPath& path, const Shadow& shadow) {
        const double blur = clampedFinite(shadow.blur, 0, 1e5);
        const double dx = clampedFinite(shadow.offset.width, -1e6, 1e6);
        const double dy = -clampedFinite(shadow.offset.height, -1e6, 1e6);  // device rows grow down
        const int reach = int(std::ceil(blur)) + 1;
        const QTransform ctm = painter.worldTransform();
        const QRectF shadowBounds =
            ctm.map(path).boundingRect().translated(dx, dy).adjusted(-reach, -reach, reach, reach);
        const QRect visible = outwardRect(shadowBounds.intersected(drawableDeviceRect()));
        if (visible.isEmpty() || !(clampedFinite(shadow.color.alpha, 0, 1) > 0)) return;

        const QRect area = visible.adjusted(-reach, -reach, reach, reach);
        auto coverage = ImageBuffer::make(area.width(), area.height());
        if (!coverage) return;
        {
            QPainter p(&coverage->qImage());
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setTransform(ctm * QTransform::fromTranslate(dx - area.x(), dy - area.y()));
            p.fillPath(path, Qt::white);
        }
        gaussianBlur(*coverage, blur / 3, BlurEdges::transparent);
        tint(*coverage, shadow.color);

        applyCompositing();
        painter.save();
        painter.resetTransform();
        painter.drawImage(visible.topLeft(), coverage->qImage(),
                          QRect(visible.x() - area.x(), visible.y() - area.y(), visible.width(), visible.height()));
        painter.restore();
    }

    // Turns white coverage into the premultiplied colour at that coverage.
    static void tint(ImageBuffer& coverage, const Color& color) {
        const double alpha = clampedFinite(color.alpha, 0, 1);
        const float premultiplied[4] = {float(clampedFinite(color.red, 0, 1) * alpha * 255),
                                        float(clampedFinite(color.green, 0, 1) * alpha * 255),
                                        float(clampedFinite(color.blue, 0, 1) * alpha * 255),
                                        float(alpha * 255)};
        const int width = coverage.width();
        RenderPool::shared().parallelFor(coverage.height(), 32, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                std::uint8_t* px = coverage.row(y);
                for (int x = 0; x < width; ++x, px += 4) {
                    const float cover = px[3] / 255.0f;
                    for (int c = 0; c < 4; ++c) px[c] = std::uint8_t(premultiplied[c] * cover + 0.5f);
                }
            }
        });
    }

    // Paints a gradient over `area` (user space). Where it would only replace what lies
    // under it (opaque, not clipped, covering the whole bitmap) its pixels are written
    // straight into the bitmap. Composited source-over, it is blended band by band at the
    // coverage of the area and the clip, which Qt rasterises into a mask. Other blend modes
    // leave the compositing to Qt, with the shaded band as a texture.
    // `area` makes the area anew for each band, for the reason a clip's paths are.
    void paintGradient(const std::function<QPainterPath()>& area, const GradientShading& shading,
                       bool coversDevice) {
        const QTransform ctm = painter.worldTransform();
        const QPainterPath deviceArea = ctm.map(area());
        const QRect target = outwardRect(deviceArea.boundingRect().intersected(drawableDeviceRect()));
        if (target.isEmpty()) return;
        const float opacity = float(clampedFinite(state.alpha, 0, 1));
        const bool over = state.blend == BlendMode::normal;
        // Rows are found on this thread: asking the bitmap for one may detach it.
        std::uint8_t* bits = buffer.row(0);
        const std::int64_t stride = buffer.bytesPerLine();
        if (coversDevice && over && opacity == 1 && shading.isOpaque() && state.clips.empty()) {
            RenderPool::shared().parallelFor(target.height(), 16, [&](int begin, int end) {
                for (int y = target.y() + begin; y < target.y() + end; ++y)
                    shading.shadeRow(y, target.x(), target.width(), bits + y * stride + 4 * target.x(), true);
            });
            return;
        }
        const int bandRows = std::clamp(gradientBandPixels / target.width(), 1, target.height());
        if (!over) {
            QImage band(target.width(), bandRows, QImage::Format_RGBA8888_Premultiplied);
            if (band.isNull()) return;
            for (int top = target.y(); top <= target.bottom(); top += bandRows) {
                const int rows = std::min(bandRows, target.bottom() + 1 - top);
                std::uint8_t* bandBits = band.bits();
                const qsizetype bandStride = band.bytesPerLine();
                RenderPool::shared().parallelFor(rows, 16, [&](int begin, int end) {
                    for (int r = begin; r < end; ++r)
                        shading.shadeRow(top + r, target.x(), target.width(), bandBits + r * bandStride, false);
                });
                QBrush texture(band);
                texture.setTransform(QTransform::fromTranslate(target.x(), top));
                painter.save();
                painter.resetTransform();
                painter.setClipRect(QRect(target.x(), top, target.width(), rows), Qt::IntersectClip);
                applyCompositing();
                painter.fillPath(deviceArea, texture);
                painter.restore();
            }
            return;
        }
        // Each band's coverage is rasterised on a core of its own; its rows are blended on
        // every core.
        const int bands = (target.height() + bandRows - 1) / bandRows;
        RenderPool::shared().parallelFor(bands, 1, [&](int first, int last) {
            QImage mask(target.width(), bandRows, QImage::Format_Alpha8);
            if (mask.isNull()) return;
            for (int b = first; b < last; ++b) {
                const int top = target.y() + b * bandRows;
                const int rows = std::min(bandRows, target.bottom() + 1 - top);
                mask.fill(0);
                {
                    QPainter coverage(&mask);
                    coverage.setRenderHint(QPainter::Antialiasing, true);
                    coverage.translate(-target.x(), -top);
                    for (const Clip& clip : state.clips) coverage.setClipPath(clip.device(), Qt::IntersectClip);
                    coverage.fillPath(ctm.map(area()), Qt::white);
                }
                const std::uint8_t* maskBits = mask.constBits();
                const qsizetype maskStride = mask.bytesPerLine();
                RenderPool::shared().parallelFor(rows, 16, [&](int begin, int end) {
                    for (int r = begin; r < end; ++r) {
                        const int y = top + r;
                        shading.blendRow(y, target.x(), target.width(), maskBits + r * maskStride, opacity,
                                         bits + y * stride + 4 * target.x());
                    }
                });
            }
        });
    }

    // The user-space area a gradient paints: everything the device shows, less what lies
    // before the start or after the end of a linear gradient that is not extended there.
    QPainterPath linearGradientArea(QPointF start, QPointF end, GradientExtension extension) const {
        const QRectF cover = userRectCoveringDevice();
        QPainterPath area;
        if (extension.beforeStart && extension.afterEnd) {
            area.addRect(cover);
            return area;
        }
        const QPointF d = end - start;
        const double length = std::hypot(d.x(), d.y());
        if (!(length > 0) || !std::isfinite(length)) return area;
        const QPointF along = d / length, across(-along.y(), along.x());
        const double reach = 2 * (std::hypot(cover.width(), cover.height()) +
                                  QLineF(cover.center(), start).length() + QLineF(cover.center(), end).length());
        const QPointF from = extension.beforeStart ? start - along * reach : start;
        const QPointF to = extension.afterEnd ? end + along * reach : end;
        area.addPolygon(QPolygonF({from + across * reach, to + across * reach, to - across * reach,
                                   from - across * reach}));
        area.closeSubpath();
        return area;
    }
};

GraphicsContext::GraphicsContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GraphicsContext::GraphicsContext(GraphicsContext&&) noexcept = default;
GraphicsContext& GraphicsContext::operator=(GraphicsContext&&) noexcept = default;
GraphicsContext::~GraphicsContext() = default;

std::optional<GraphicsContext> GraphicsContext::make(int width, int height) {
    auto buffer = ImageBuffer::make(width, height);
    if (!buffer) return std::nullopt;
    return make(std::move(*buffer));
}

std::optional<GraphicsContext> GraphicsContext::make(ImageBuffer buffer) {
    if (buffer.width() <= 0 || buffer.height() <= 0) return std::nullopt;
    if (buffer.qImage().format() != QImage::Format_RGBA8888_Premultiplied) return std::nullopt;
    auto impl = std::make_unique<Impl>(std::move(buffer));
    if (!impl->painter.isActive()) return std::nullopt;
    return GraphicsContext(std::move(impl));
}

int GraphicsContext::width() const { return impl_->buffer.width(); }
int GraphicsContext::height() const { return impl_->buffer.height(); }

void GraphicsContext::saveState() {
    impl_->saved.push_back(impl_->state);
    impl_->painter.save();
}

void GraphicsContext::restoreState() {
    if (impl_->saved.empty()) return;
    impl_->state = impl_->saved.back();
    impl_->saved.pop_back();
    impl_->painter.restore();
}

void GraphicsContext::translate(double dx, double dy) { impl_->painter.translate(dx, dy); }
void GraphicsContext::scale(double sx, double sy) { impl_->painter.scale(sx, sy); }

void GraphicsContext::setFillColor(const Color& color) { impl_->state.fill = color; }
void GraphicsContext::setStrokeColor(const Color& color) { impl_->state.stroke = color; }
void GraphicsContext::setLineWidth(double width) { impl_->state.lineWidth = width; }
void GraphicsContext::setLineCap(LineCap cap) { impl_->state.cap = cap; }
void GraphicsContext::setLineJoin(LineJoin join) { impl_->state.join = join; }
void GraphicsContext::setMiterLimit(double limit) { impl_->state.miterLimit = limit; }
void GraphicsContext::setAlpha(double alpha) { impl_->state.alpha = alpha; }
void GraphicsContext::setBlendMode(BlendMode mode) { impl_->state.blend = mode; }
void GraphicsContext::setShadow(const Shadow& shadow) { impl_->state.shadow = shadow; }
void GraphicsContext::clearShadow() { impl_->state.shadow.reset(); }
void GraphicsContext::setInterpolationQuality(InterpolationQuality quality) { impl_->state.quality = quality; }
InterpolationQuality GraphicsContext::interpolationQuality() const { return impl_->state.quality; }

void GraphicsContext::fillPath(const Path& path, FillRule rule) {
    impl_->fill(path, rule, impl_->state.fill);
}

void GraphicsContext::fillRect(const Rect& rect) { fillPath(Path::rect(rect)); }

void GraphicsContext::strokePath(const Path& path) {
    const auto& s = impl_->state;
    if (!(s.lineWidth > 0) || !std::isfinite(s.lineWidth)) return;
    impl_->fill(path.stroked(s.lineWidth, s.cap, s.join, s.miterLimit), FillRule::winding, s.stroke);
}

void GraphicsContext::clearRect(const Rect& rect) {
    QPainter& p = impl_->painter;
    p.save();
    p.setOpacity(1);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(Path::rect(rect).toQPainterPath(), Qt::black);
    p.restore();
}

void GraphicsContext::clip(const Path& path, FillRule rule) {
    impl_->state.clips.push_back({path, rule, impl_->painter.worldTransform()});
    impl_->painter.setClipPath(path.toQPainterPath(rule), Qt::IntersectClip);
}

void GraphicsContext::clipToRect(const Rect& rect) { clip(Path::rect(rect)); }

void GraphicsContext::drawLinearGradient(const Gradient& gradient, Point start, Point end,
                                         GradientExtension extension) {
    if (gradient.stops.empty()) return;
    bool invertible = false;
    const QTransform toUser = impl_->painter.worldTransform().inverted(&invertible);
    if (!invertible) return;
    const QPointF from(start.x, start.y), to(end.x, end.y);
    impl_->paintGradient([&] { return impl_->linearGradientArea(from, to, extension); },
                         GradientShading::linear(gradient, from, to, toUser),
                         extension.beforeStart && extension.afterEnd);
}

void GraphicsContext::drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius,
                                         Point endCenter, double endRadius, GradientExtension extension) {
    if (gradient.stops.empty()) return;
    if (!std::isfinite(startRadius) || !std::isfinite(endRadius)) return;
    const QPointF c0(startCenter.x, startCenter.y), c1(endCenter.x, endCenter.y);
    const double r0 = std::max(0.0, startRadius), r1 = std::max(0.0, endRadius);
    bool invertible = false;
    const QTransform toUser = impl_->painter.worldTransform().inverted(&invertible);
    if (!invertible) return;
    const QRectF cover = impl_->userRectCoveringDevice();
    // Inside the start circle nothing is reached unless the gradient extends before it.
    const bool holeInside = !extension.beforeStart && r0 > 0;
    auto area = [&] {
        QPainterPath made;
        made.setFillRule(Qt::OddEvenFill);
        if (extension.afterEnd) made.addRect(cover);
        else made.addEllipse(c1, r1, r1);
        if (holeInside) made.addEllipse(c0, r0, r0);
        return made;
    };
    impl_->paintGradient(area, GradientShading::radial(gradient, c0, r0, c1, r1, toUser),
                         extension.afterEnd && !holeInside);
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect) {
    if (image.isNull() || rect.isEmpty()) return;
    QPainter& p = impl_->painter;
    const InterpolationQuality quality = impl_->state.quality;
    QImage source = image.qImage();
    const QRectF device = p.worldTransform().mapRect(QRectF(rect.minX(), rect.minY(), rect.width(), rect.height()));
    if (quality >= InterpolationQuality::medium) source = prefiltered(source, device.width(), device.height());
    impl_->applyCompositing();
    const bool smooth = quality != InterpolationQuality::none;
    impl_->paintInBands(device, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        // The image's top row goes to the rectangle's top edge.
        painter.translate(rect.minX(), rect.maxY());
        painter.scale(1, -1);
        painter.drawImage(QRectF(0, 0, rect.width(), rect.height()), source, QRectF(0, 0, source.width(), source.height()));
    });
}

void GraphicsContext::drawTiledImage(const Image& image, const Rect& tile) {
    if (image.isNull() || tile.isEmpty()) return;
    QPainter& p = impl_->painter;
    const InterpolationQuality quality = impl_->state.quality;
    QImage source = image.qImage();
    if (quality >= InterpolationQuality::medium) {
        const QRectF device = p.worldTransform().mapRect(QRectF(tile.minX(), tile.minY(), tile.width(), tile.height()));
        source = prefiltered(source, device.width(), device.height());
    }
    QBrush brush(source);
    // Texture pixels run top row first; each copy stands upright in its tile.
    brush.setTransform(QTransform(tile.width() / source.width(), 0, 0, -tile.height() / source.height(),
                                  tile.minX(), tile.maxY()));
    impl_->applyCompositing();
    const bool smooth = quality != InterpolationQuality::none;
    const QRectF user = impl_->userRectCoveringDevice();
    // Under a clip, smoothly sampled tiles painted band by band came out a level apart from
    // one painter's at places.
    impl_->paintInBands(
        impl_->deviceRect(),
        [&](QPainter& painter) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            painter.fillRect(user, QBrush(brush));
        },
        impl_->state.clips.empty());
}

std::optional<Image> GraphicsContext::makeImage() const {
    QImage copy = impl_->buffer.qImage().copy();
    if (copy.isNull()) return std::nullopt;
    return Image::fromQImage(copy);
}

Image GraphicsContext::takeImage() && {
    impl_->painter.end();
    return std::move(impl_->buffer).freeze();
}

}  // namespace pelmora::platform
