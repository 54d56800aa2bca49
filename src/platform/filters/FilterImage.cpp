/*
 * Builds filter graphs without rendering them. Each operation wraps its operands' shared,
 * immutable nodes in a new node. That node records its kind, its parameters and its extent, the
 * area that may be non-transparent. Operations simplify where the result is known: identity
 * transforms return the input, and blurring or moving a colour returns the colour. Consecutive
 * moves and scales fold into one node, and invalid arguments give the empty image.
 * FilterEvaluation later reads these kinds, parameters and extents.
 */
#include "platform/filters/FilterImage.h"

#include <algorithm>
#include <cmath>

#include "platform/filters/FilterNode.h"
#include "platform/filters/GaussianBlur.h"
#include "platform/geometry/Rounding.h"

namespace pelmora::platform {

namespace {

using Kind = FilterNode::Kind;
using NodePtr = std::shared_ptr<const FilterNode>;

// Half the side of the infinite extent: far beyond any bitmap, yet its sums stay finite.
constexpr double kHalfInfinite = 1.0e300;

// Sides of 1e300 or more, half the infinite extent's 2e300, count as infinite.
bool isInfiniteRect(const Rect& r) { return r.width() >= kHalfInfinite || r.height() >= kHalfInfinite; }

Rect intersection(const Rect& a, const Rect& b) {
    const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    // Disjoint or merely touching rectangles, and NaN coordinates, fail these tests and give the
    // empty rectangle.
    if (!(x1 > x0) || !(y1 > y0)) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect united(const Rect& a, const Rect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    // Anything united with an infinite rectangle is exactly the infinite extent again.
    if (isInfiniteRect(a) || isInfiniteRect(b)) return FilterImage::infiniteExtent();
    const double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    return {x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0};
}

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

NodePtr makeNode(FilterNode node) { return std::make_shared<const FilterNode>(std::move(node)); }

NodePtr emptyNode() {
    // One shared empty node, made on first use, serves every default FilterImage.
    static const NodePtr empty = makeNode(FilterNode{});
    return empty;
}

// Whole pixels in [lo, hi) along one axis, rounded inward, or outward when inward leaves none.
std::pair<std::int64_t, std::int64_t> pixelSpan(double lo, double hi) {
    const double limit = double(kPixelLimit);
    double a = std::ceil(lo), b = std::floor(hi);
    // Example: lo 0.3 and hi 5.7 give pixels 1 to 5. lo 0.3 and hi 0.8 hold no whole pixel, so
    // they round outward to 0 and 1.
    if (!(b > a)) a = std::floor(lo), b = std::ceil(hi);
    return {std::int64_t(std::clamp(a, -limit, limit)), std::int64_t(std::clamp(b, -limit, limit))};
}

// The pixels whose centres lie in [lo, hi) along one axis.
std::pair<std::int64_t, std::int64_t> centreSpan(double lo, double hi) {
    const double limit = double(kPixelLimit);
    // Example: lo 0.4 and hi 3.6 give ceil(-0.1) = 0 to ceil(3.1) = 4, the pixels 0 to 3 whose
    // centres 0.5 to 3.5 lie inside.
    return {std::int64_t(std::clamp(std::ceil(lo - 0.5), -limit, limit)),
            std::int64_t(std::clamp(std::ceil(hi - 0.5), -limit, limit))};
}

}  // namespace

FilterImage::FilterImage() : node_(emptyNode()) {}

Rect FilterImage::infiniteExtent() { return {-kHalfInfinite, -kHalfInfinite, 2 * kHalfInfinite, 2 * kHalfInfinite}; }

Rect FilterImage::extent() const { return node_->extent; }

bool FilterImage::isInfinite() const { return isInfiniteRect(node_->extent); }

FilterImage FilterImage::fromImage(const Image& image) {
    // Every bitmap is converted to 8-bit first; if that fails the result is empty.
    const auto eight = image.toEightBit();
    if (!eight) return {};
    FilterNode node;
    node.kind = Kind::bitmap;
    node.image = *eight;
    node.extent = {0, 0, double(eight->width()), double(eight->height())};
    return FilterImage(makeNode(std::move(node)));
}

FilterImage FilterImage::fromColor(double red, double green, double blue, double alpha) {
    const double a = clampedFinite(alpha, 0, 1);
    FilterNode node;
    node.kind = Kind::color;
    node.extent = infiniteExtent();
    // Components are clamped to 0 to 1 and premultiplied by alpha on a 0 to 255 scale. Example:
    // (1, 0.5, 0, 0.5) stores (127.5, 63.75, 0, 127.5).
    node.color = {float(clampedFinite(red, 0, 1) * a * 255), float(clampedFinite(green, 0, 1) * a * 255),
                  float(clampedFinite(blue, 0, 1) * a * 255), float(a * 255)};
    return FilterImage(makeNode(std::move(node)));
}

FilterImage FilterImage::clampedToExtent() const {
    const Rect e = extent();
    // Infinite and empty images have no edge pixels to repeat, so they return unchanged.
    if (isInfinite() || e.isEmpty()) return *this;
    const auto [x0, x1] = pixelSpan(e.minX(), e.maxX());
    const auto [y0, y1] = pixelSpan(e.minY(), e.maxY());
    FilterNode node;
    node.kind = Kind::clamp;
    node.extent = infiniteExtent();
    node.inputs = {node_};
    // The repeated pixels are the extent rounded inward, or outward for slivers thinner than a
    // pixel.
    node.pixels = {x0, y0, x1 - x0, y1 - y0};
    return FilterImage(makeNode(std::move(node)));
}

FilterImage FilterImage::gaussianBlurred(double sigma) const {
    // Zero, negative or NaN sigmas, the empty image and flat colours are returned unchanged.
    if (!(sigma > 0) || node_->kind == Kind::empty || node_->kind == Kind::color) return *this;
    const auto reach = gaussianBlurReach(sigma);
    FilterNode node;
    node.sigma = sigma;
    // A blur too wide to compute still records itself; rendering it then fails.
    node.reach = reach.value_or(-1);
    // Blurring a clamp becomes a single node: its input, blurred with the clamp's edges repeated.
    if (node_->kind == Kind::clamp) {
        node.kind = Kind::clampedBlur;
        node.inputs = {node_->inputs[0]};
        node.pixels = node_->pixels;
        node.extent = infiniteExtent();
    } else {
        node.kind = Kind::blur;
        node.inputs = {node_};
        const Rect e = extent();
        // The extent grows by reach on each side; a negative reach grows it by nothing.
        const double r = std::max(0, node.reach);
        node.extent = isInfinite() ? e : Rect(e.minX() - r, e.minY() - r, e.width() + 2 * r, e.height() + 2 * r);
    }
    return FilterImage(makeNode(std::move(node)));
}

FilterImage FilterImage::cropped(const Rect& rect) const {
    // Any NaN coordinate gives the empty image; infinite coordinates are allowed.
    if (std::isnan(rect.minX()) || std::isnan(rect.minY()) || std::isnan(rect.maxX()) || std::isnan(rect.maxY()))
        return {};
    const Rect e = intersection(extent(), rect);
    if (e.isEmpty() || node_->kind == Kind::empty) return {};
    // The crop's pixels are those whose centres lie in the rectangle, while its extent is the
    // exact intersection.
    const auto [x0, x1] = centreSpan(rect.minX(), rect.maxX());
    const auto [y0, y1] = centreSpan(rect.minY(), rect.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    FilterNode node;
    node.kind = Kind::crop;
    node.inputs = {node_};
    node.extent = e;
    node.pixels = {x0, y0, x1 - x0, y1 - y0};
    return FilterImage(makeNode(std::move(node)));
}

FilterImage FilterImage::scaled(double scaleX, double scaleY) const { return affine(scaleX, scaleY, 0, 0); }

FilterImage FilterImage::translated(double dx, double dy) const { return affine(1, 1, dx, dy); }

FilterImage FilterImage::affine(double scaleX, double scaleY, double dx, double dy) const {
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || !std::isfinite(dx) || !std::isfinite(dy) ||
        scaleX == 0 || scaleY == 0)
        return {};
    // The empty image and flat colours are unchanged by any finite, non-zero move or scale.
    if (node_->kind == Kind::empty || node_->kind == Kind::color) return *this;
    // Consecutive moves and scales fold into one resampling.
    NodePtr input = node_;
    // Only one level is folded, because an input affine or offset node already holds its own
    // folded inputs.
    if (input->kind == Kind::affine || input->kind == Kind::offset) {
        const bool moved = input->kind == Kind::offset;
        const double sx = moved ? 1 : input->scaleX, sy = moved ? 1 : input->scaleY;
        const double ix = moved ? double(input->shiftX) : input->dx;
        const double iy = moved ? double(input->shiftY) : input->dy;
        // Example: an offset of (3, 4) then scaled(2, 2) gives dx = 6, dy = 8 and scale 2, which
        // is 2(x + 3) along x.
        dx += ix * scaleX;
        dy += iy * scaleY;
        scaleX *= sx;
        scaleY *= sy;
        input = input->inputs[0];
    }
    // A transform that folds down to identity returns the input itself.
    if (scaleX == 1 && scaleY == 1 && dx == 0 && dy == 0) return FilterImage(input);
    const Rect e = input->extent;
    FilterNode node;
    node.inputs = {input};
    if (isInfiniteRect(e)) {
        node.extent = e;
    } else {
        const double xa = e.minX() * scaleX + dx, xb = e.maxX() * scaleX + dx;
        const double ya = e.minY() * scaleY + dy, yb = e.maxY() * scaleY + dy;
        // Negative scales flip the image, hence min and abs.
        node.extent = {std::min(xa, xb), std::min(ya, yb), std::abs(xb - xa), std::abs(yb - ya)};
    }
    const double limit = double(kPixelLimit);
    // Whole-pixel moves become an offset read by shifting rows. translated(2, -1) is an offset,
    // but translated(0.5, 0) is resampled.
    if (scaleX == 1 && scaleY == 1 && dx == std::round(dx) && dy == std::round(dy) && std::abs(dx) < limit &&
        std::abs(dy) < limit) {
        node.kind = Kind::offset;
        node.shiftX = std::int64_t(dx);
        node.shiftY = std::int64_t(dy);
    } else {
        node.kind = Kind::affine;
        node.scaleX = scaleX;
        node.scaleY = scaleY;
        node.dx = dx;
        node.dy = dy;
    }
    return FilterImage(makeNode(std::move(node)));
}

FilterImage FilterImage::composited(const FilterImage& background) const {
    // An empty side returns the other operand itself.
    if (node_->kind == Kind::empty) return background;
    if (background.node_->kind == Kind::empty) return *this;
    FilterNode node;
    node.kind = Kind::over;
    node.inputs = {node_, background.node_};
    node.extent = united(extent(), background.extent());
    return FilterImage(makeNode(std::move(node)));
}

FilterImage FilterImage::sourceAtop(const FilterImage& background) const {
    // The atop result lies only where the background does. An empty source or an empty background
    // therefore leaves the background.
    if (node_->kind == Kind::empty || background.node_->kind == Kind::empty) return background;
    FilterNode node;
    node.kind = Kind::atop;
    node.inputs = {node_, background.node_};
    node.extent = background.extent();
    return FilterImage(makeNode(std::move(node)));
}

FilterImage FilterImage::colorMatrix(const ColorMatrix& matrix) const {
    if (matrix == ColorMatrix::standard() || node_->kind == Kind::empty) return *this;
    FilterNode node;
    node.kind = Kind::matrix;
    node.inputs = {node_};
    node.extent = extent();
    node.matrix = matrix;
    for (auto* v : {&node.matrix.rVector, &node.matrix.gVector, &node.matrix.bVector, &node.matrix.aVector})
        for (double& c : *v)
            if (!std::isfinite(c)) c = 0;
    return FilterImage(makeNode(std::move(node)));
}

FilterImage FilterImage::blendedWithMask(const FilterImage& background, const FilterImage& mask) const {
    FilterNode node;
    node.kind = Kind::maskBlend;
    node.inputs = {node_, background.node_, mask.node_};
    // The source shows only where the mask does; that part is united with the background.
    node.extent = united(background.extent(), intersection(extent(), mask.extent()));
    if (node.extent.isEmpty()) return {};
    return FilterImage(makeNode(std::move(node)));
}

FilterImage FilterImage::perspectiveTransformed(Point topLeft, Point topRight, Point bottomRight,
                                                Point bottomLeft) const {
    const Rect e = extent();
    if (isInfinite() || e.isEmpty() || node_->kind == Kind::empty) return {};
    if (!finite(topLeft) || !finite(topRight) || !finite(bottomRight) || !finite(bottomLeft)) return {};
    // The square-to-quadrilateral mapping: unit (u, v) to ((a u + b v + c) / q, (d u + e v + f) / q)
    // with q = g u + h v + 1, taking (0, 0) to bottomLeft and (1, 1) to topRight.
    const double x0 = bottomLeft.x, y0 = bottomLeft.y, x1 = bottomRight.x, y1 = bottomRight.y;
    const double x2 = topRight.x, y2 = topRight.y, x3 = topLeft.x, y3 = topLeft.y;
    // sx and sy vanish for a parallelogram, leaving g = h = 0, an affine mapping.
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    double g = 0, h = 0;
    double a = x1 - x0, b = x3 - x0, c = x0, d = y1 - y0, ee = y3 - y0, f = y0;
    if (std::abs(sx) > 1e-9 || std::abs(sy) > 1e-9) {
        const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
        const double den = dx1 * dy2 - dx2 * dy1;
        // A near-zero den leaves g and h at zero, and the mapping is kept affine.
        if (std::abs(den) > 1e-9) {
            g = (sx * dy2 - dx2 * sy) / den;
            h = (dx1 * sy - sx * dy1) / den;
            a += g * x1;
            b += h * x3;
            d += g * y1;
            ee += h * y3;
        }
    }
    const double det = a * (ee - f * h) - b * (d - g * f) + c * (d * h - g * ee);
    // A degenerate quadrilateral, such as one with three collinear corners, gives a zero
    // determinant and the empty image.
    if (!(std::abs(det) > 1e-9) || !std::isfinite(det)) return {};
    FilterNode node;
    node.kind = Kind::perspective;
    node.inputs = {node_};
    // The adjugate inverts the mapping up to a factor, which the division cancels.
    node.inverse = {ee - f * h, c * h - b,     b * f - c * ee,  //
                    g * f - d,  a - c * g,     c * d - a * f,   //
                    d * h - g * ee, b * g - a * h, a * ee - b * d};
    // The corners are stored in the order of unit (u, v) = (0, 0), (1, 0), (1, 1), (0, 1).
    node.corners = {bottomLeft, bottomRight, topRight, topLeft};
    const double minX = std::min({x0, x1, x2, x3}), maxX = std::max({x0, x1, x2, x3});
    const double minY = std::min({y0, y1, y2, y3}), maxY = std::max({y0, y1, y2, y3});
    // The extent is the bounding box of the four corners.
    node.extent = {minX, minY, maxX - minX, maxY - minY};
    if (node.extent.isEmpty()) return {};
    return FilterImage(makeNode(std::move(node)));
}

FilterImage FilterImage::lanczosScaled(double scale, double aspectRatio) const {
    // The aspect ratio applies to x only.
    const double scaleY = scale, scaleX = scale * aspectRatio;
    if (!(scaleX > 0) || !(scaleY > 0) || !std::isfinite(scaleX) || !std::isfinite(scaleY)) return {};
    if (isInfinite() || node_->kind == Kind::empty) return {};
    if (scaleX == 1 && scaleY == 1) return *this;
    const Rect e = extent();
    FilterNode node;
    node.kind = Kind::lanczos;
    node.inputs = {node_};
    node.scaleX = scaleX;
    node.scaleY = scaleY;
    // Scaling is about the origin, so the extent's position scales too.
    node.extent = {e.minX() * scaleX, e.minY() * scaleY, e.width() * scaleX, e.height() * scaleY};
    if (node.extent.isEmpty()) return {};
    return FilterImage(makeNode(std::move(node)));
}

}  // namespace pelmora::platform
