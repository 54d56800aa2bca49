/*
 * Renders a filter graph in passes that share node states keyed by node pointer. collect walks the
 * graph from the top node, listing each node once with its inputs before its users. plan walks
 * that list backwards, clipping each node's request to its extent and uniting into each input the
 * pixels it reads. materialize walks forwards, giving each blur and resampling an 8-bit plane
 * built from its input. Last, fill evaluates the top node row by row, where row fuses point-wise
 * nodes in float and reads the planes. The passes must run in that order.
 */
#include "platform/filters/FilterEvaluation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/filters/FilterContext.h"
#include "platform/filters/FilterKernels.h"
#include "platform/filters/GaussianBlur.h"
#include "platform/filters/RowKernels.h"
#include "platform/tasks/RenderPool.h"

namespace pelmora::platform {

using Kind = FilterNode::Kind;

namespace {

// Sides and sizes beyond these are refused rather than attempted.
constexpr std::int64_t kLargestSide = std::int64_t(1) << 18;
// Both sides at the side limit would need 2^38 bytes, so for large squares the byte limit binds
// first.
constexpr std::int64_t kLargestBytes = std::int64_t(1) << 35;

// FilterImage's infinite extent is 2e300 wide, so any side of at least 1e299 counts as infinite.
bool isInfiniteExtent(const Rect& r) { return r.width() >= 1.0e299 || r.height() >= 1.0e299; }

// The pixels that can be other than transparent.
PixelRect extentPixels(const FilterNode& node) {
    // An infinite extent becomes the square from -kPixelLimit to kPixelLimit; a finite one becomes
    // the pixels it touches, or the empty rectangle.
    if (isInfiniteExtent(node.extent)) return {-kPixelLimit, -kPixelLimit, 2 * kPixelLimit, 2 * kPixelLimit};
    return pixelsTouched(node.extent).value_or(PixelRect{});
}

// Per axis: the overlap of [a, a + n) with [b, b + m), or the line of the second nearest
// to the first when they do not meet. Clamping repeats exactly those lines.
std::pair<std::int64_t, std::int64_t> clampSpan(std::int64_t a, std::int64_t n, std::int64_t b, std::int64_t m) {
    // Example: a=2, n=5, b=0, m=4 overlap in {2, 2}; a=10, n=5 misses them, and since 15 > 0 the
    // result is the last line, {3, 1}.
    const std::int64_t lo = std::max(a, b), hi = std::min(a + n, b + m);
    if (hi > lo) return {lo, hi - lo};
    return {a + n <= b ? b : b + m - 1, 1};
}

PixelRect clampInto(const PixelRect& want, const PixelRect& pixels) {
    // An empty request, or nothing to clamp into, needs no pixels.
    if (want.isEmpty() || pixels.isEmpty()) return {};
    const auto [x, w] = clampSpan(want.x, want.width, pixels.x, pixels.width);
    const auto [y, h] = clampSpan(want.y, want.height, pixels.y, pixels.height);
    return {x, y, w, h};
}

std::int64_t clampedPixel(double v) {
    const double limit = double(kPixelLimit);
    // NaN fails both comparisons and lands on -kPixelLimit; infinities saturate before the cast,
    // which could not represent them.
    if (!(v > -limit)) return -kPixelLimit;
    if (!(v < limit)) return kPixelLimit;
    return std::int64_t(std::floor(v));
}

// Source pixels whose centres lie within `margin` of the centres of `out` mapped back
// through x -> (x - offset) / scale, along one axis.
std::pair<std::int64_t, std::int64_t> sourceSpan(std::int64_t begin, std::int64_t end, double scale,
                                                 double offset, double margin) {
    // a and b map the first and last output centres back; a negative scale swaps them, hence min
    // and max.
    const double a = (double(begin) + 0.5 - offset) / scale, b = (double(end) - 0.5 - offset) / scale;
    const std::int64_t lo = clampedPixel(std::min(a, b) - margin - 0.5);
    // Example: begin 0, end 4, scale 2, offset 0, margin 1 give a 0.25 and b 1.75, lo floor(-1.25)
    // = -2 and hi floor(2.25) + 2 = 4. That is 6 source pixels, -2 to 3.
    const std::int64_t hi = clampedPixel(std::max(a, b) + margin - 0.5) + 2;
    return {lo, hi - lo};
}

// The input pixels a perspective warp reads for the output pixels `q`: the corners of q
// mapped back through the inverse bound the quadrilateral q comes from, grown by the
// bilinear neighbours and a pixel for the rounding of the kernel's stepping. Everything
// when a corner lies on or beyond the horizon, where that bound does not hold.
PixelRect perspectiveNeed(const FilterNode& node, const PixelRect& q, const PixelRect& everything) {
    const Rect e = node.inputs[0]->extent;
    const auto& m = node.inverse;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    int sign = 0;
    const std::array<std::array<std::int64_t, 2>, 4> corners{{{q.x, q.y}, {q.maxX(), q.y}, {q.x, q.maxY()}, {q.maxX(), q.maxY()}}};
    for (const auto& corner : corners) {
        const double x = double(corner[0]), y = double(corner[1]);
        // w is the homogeneous divisor. A corner with w near zero maps to infinity, and opposite
        // signs mean the corners straddle the horizon.
        const double w = m[6] * x + m[7] * y + m[8];
        const int s = w > 1e-12 ? 1 : w < -1e-12 ? -1 : 0;
        if (s == 0 || (sign != 0 && s != sign)) return everything;
        sign = s;
        // (u, v) is the position in the unit square, which the input's extent scales into source
        // coordinates.
        const double u = (m[0] * x + m[1] * y + m[2]) / w, v = (m[3] * x + m[4] * y + m[5]) / w;
        const double sx = e.minX() + u * e.width(), sy = e.minY() + v * e.height();
        if (!std::isfinite(sx) || !std::isfinite(sy)) return everything;
        minX = std::min(minX, sx), maxX = std::max(maxX, sx);
        minY = std::min(minY, sy), maxY = std::max(maxY, sy);
    }
    // Example: minX 10.2 and maxX 20.7 give x0 = floor(9.7) - 1 = 8 and x1 = floor(20.2) + 3 = 23,
    // a span of 15 pixels.
    const std::int64_t x0 = clampedPixel(minX - 0.5) - 1, y0 = clampedPixel(minY - 0.5) - 1;
    const std::int64_t x1 = clampedPixel(maxX - 0.5) + 3, y1 = clampedPixel(maxY - 0.5) + 3;
    return PixelRect{x0, y0, x1 - x0, y1 - y0}.intersected(everything);
}

bool acceptable(const PixelRect& r) {
    // The && order means the product is only formed once both sides are at most 2^18, so it cannot
    // overflow.
    return r.width <= kLargestSide && r.height <= kLargestSide && r.width * r.height * 4 <= kLargestBytes;
}

PixelPlane subPlane(const PixelPlane& plane, const PixelRect& rect) {
    // An empty rectangle keeps the data pointer but gives a plane without pixels.
    if (rect.isEmpty()) return {plane.data, plane.stride, {}};
    // The plane's data starts at row maxY() - 1, the rectangle's top, since y grows upward here.
    return {plane.pixelAt(rect.x, rect.maxY() - 1), plane.stride, rect};
}

std::optional<PixelPlane> newPlane(const PixelRect& rect, PixelStore::Lease& holder) {
    if (!acceptable(rect)) return std::nullopt;
    const std::ptrdiff_t stride = std::ptrdiff_t(rect.width) * 4;
    // The lease goes into the caller's holder, which keeps the memory alive; a zero height still
    // asks for one row of bytes.
    auto lease = PixelStore::shared().lease(std::size_t(stride) * std::size_t(std::max<std::int64_t>(rect.height, 1)));
    if (!lease) return std::nullopt;
    holder = *lease;
    return PixelPlane{holder->data, stride, rect};
}

// An empty node or a fully transparent colour: laying anything over it leaves that thing
// unchanged.
bool isClear(const FilterNode& node) {
    return node.kind == Kind::empty ||
           (node.kind == Kind::color && node.color == std::array<float, 4>{0, 0, 0, 0});
}

}  // namespace

// The buffers form a stack: take hands out the buffer at the current depth and release steps back.
// Nested takes must therefore be released in reverse order. Released buffers are kept and reused,
// and are resized only for the row being taken.
class FilterEvaluation::RowScratch {
public:
    // A row of `count` pixels that stays valid until the matching release.
    float* take(int count) {
        // Growing the outer vector moves the inner vectors, which keeps their storage, so rows
        // taken earlier stay valid.
        if (depth_ == buffers_.size()) buffers_.emplace_back();
        auto& buffer = buffers_[depth_++];
        buffer.resize(std::size_t(count) * 4);
        return buffer.data();
    }
    void release() { --depth_; }

private:
    std::vector<std::vector<float>> buffers_;
    std::size_t depth_ = 0;
};

const FilterEvaluation::State* FilterEvaluation::find(const FilterNode* node) const {
    const auto it = states_.find(node);
    return it == states_.end() ? nullptr : &it->second;
}

void FilterEvaluation::collect(const FilterNode* node) {
    // Marking the node before recursing visits shared inputs once. Pushing after the inputs puts
    // each input before its users and the top node last.
    if (states_.count(node)) return;
    states_[node];
    for (const auto& input : node->inputs) collect(input.get());
    order_.push_back(node);
}

// The pixels of input `i` that `node` reads to produce `q`.
PixelRect FilterEvaluation::inputNeed(const FilterNode& node, std::size_t i, const PixelRect& q) {
    const FilterNode& input = *node.inputs[i];
    PixelRect need = q;
    switch (node.kind) {
    case Kind::clamp:
        // A clamp reads only lines within its pixels; requests outside them fall onto the nearest
        // edge lines.
        need = clampInto(q, node.pixels);
        break;
    case Kind::blur:
        // A blur reads reach pixels of margin on every side.
        need = q.grown(node.reach, node.reach);
        break;
    // This case returns at once, skipping the cut to the input's extent at the end.
    case Kind::clampedBlur:
        // Exactly the clamped lines: the blur repeats this plane's edges.
        return clampInto(q.grown(node.reach, node.reach), node.pixels);
    case Kind::crop:
        need = q.intersected(node.pixels);
        break;
    case Kind::offset:
        // An offset by (shiftX, shiftY) reads a rectangle of the same size, moved back by the
        // shift.
        need = {q.x - node.shiftX, q.y - node.shiftY, q.width, q.height};
        break;
    case Kind::affine: {
        // Output x comes from source (x - dx) / scaleX, with one pixel of margin for the
        // interpolation neighbours.
        const auto [x, w] = sourceSpan(q.x, q.maxX(), node.scaleX, node.dx, 1);
        const auto [y, h] = sourceSpan(q.y, q.maxY(), node.scaleY, node.dy, 1);
        need = {x, y, w, h};
        break;
    }
    case Kind::perspective:
        need = perspectiveNeed(node, q, extentPixels(input));
        break;
    case Kind::lanczos: {
        // The kernel radius is 3 source pixels, widened by 1 / scale when shrinking, plus one
        // pixel. Example: scaleX 0.5 gives a margin of 3 / 0.5 + 1 = 7.
        const double mx = 3 / std::min(node.scaleX, 1.0) + 1, my = 3 / std::min(node.scaleY, 1.0) + 1;
        const auto [x, w] = sourceSpan(q.x, q.maxX(), node.scaleX, 0, mx);
        const auto [y, h] = sourceSpan(q.y, q.maxY(), node.scaleY, 0, my);
        need = {x, y, w, h};
        break;
    }
    default:
        break;
    }
    // Pixels outside where the input can be non-transparent are never requested.
    return need.intersected(extentPixels(input));
}

bool FilterEvaluation::plan(const PixelRect& target) {
    // The top node asks for the target. Walking backwards reaches each node only after all its
    // users have added their needs.
    state(order_.back()).request = target;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const FilterNode& node = **it;
        State& own = state(&node);
        // Clipping to the node's own extent keeps the requests of infinite colours and clamps
        // finite.
        const PixelRect q = own.request.intersected(extentPixels(node));
        own.request = q;
        if (q.isEmpty()) continue;
        // An oversized request fails the whole render rather than being attempted.
        if (!acceptable(q)) return false;
        // A negative reach marks a blur too wide to compute, which FilterImage records instead of
        // refusing.
        if ((node.kind == Kind::blur || node.kind == Kind::clampedBlur) && node.reach < 0) return false;
        for (std::size_t i = 0; i < node.inputs.size(); ++i) {
            State& s = state(node.inputs[i].get());
            // Needs from several users are united, so a shared input covers every reader's
            // request.
            s.request = s.request.united(inputNeed(node, i, q));
        }
    }
    return true;
}

// The input's pixels over `need` as a plane: the bitmap itself or an operation's own
// plane where possible, otherwise the fused rows written into a new plane.
std::optional<PixelPlane> FilterEvaluation::inputPlane(const FilterNode* node, const PixelRect& need,
                                                       PixelStore::Lease& holder) {
    if (node->kind == Kind::bitmap) {
        const Image& image = node->image;
        const PixelPlane whole{const_cast<std::uint8_t*>(image.row(0)), std::ptrdiff_t(image.bytesPerLine()),
                               {0, 0, image.width(), image.height()}};
        // The need is cut to the bitmap, so this plane can be smaller than asked; row gives
        // transparency outside it.
        return subPlane(whole, need.intersected(whole.rect));
    }
    const State* s = find(node);
    // A materialized plane that already covers the need serves as a view into it, without
    // recomputing.
    if (s && s->plane && s->plane->rect.contains(need)) return subPlane(*s->plane, need);
    // Otherwise the node's fused rows are written into a new plane held by the caller's lease.
    auto plane = newPlane(need, holder);
    if (!plane || !fill(node, *plane)) return std::nullopt;
    return plane;
}

// Writes the fused rows of `node` into `plane`.
bool FilterEvaluation::fill(const FilterNode* node, const PixelPlane& plane) {
    const PixelRect& r = plane.rect;
    if (r.isEmpty()) return true;
    bool failed = false;
    try {
        // Each task gets its own RowScratch, because scratch buffers are not shared between
        // threads. row is const and only reads states_.
        RenderPool::shared().parallelFor(int(r.height), 8, [&](int begin, int end) {
            RowScratch scratch;
            float* line = scratch.take(int(r.width));
            for (int i = begin; i < end; ++i) {
                row(node, r.y + i, r.x, int(r.width), line, scratch);
                // Each float row is turned back into 8-bit pixels as soon as it is computed.
                floatsToBytes(line, plane.rowAt(r.y + i), int(r.width));
            }
        });
    } catch (const std::bad_alloc&) {
        // Running out of memory while evaluating becomes a failed fill instead of an exception.
        failed = true;
    }
    return !failed;
}

// Because order_ runs inputs first, any input plane this node reuses already exists.
bool FilterEvaluation::materialize(const FilterNode* node) {
    // Point-wise operations are fused into the rows of whoever reads them: no plane of their own.
    switch (node->kind) {
    case Kind::blur:
    case Kind::clampedBlur:
    case Kind::affine:
    case Kind::perspective:
    case Kind::lanczos:
        break;
    default:
        return true;
    }
    State& own = state(node);
    const PixelRect q = own.request;
    // A node nobody asked pixels of gets no plane, and row writes transparency for it.
    if (q.isEmpty()) return true;
    PixelStore::Lease lease;
    // The output plane is allocated before any temporary input plane, so both are held together.
    const auto plane = newPlane(q, lease);
    if (!plane) return false;
    // inputLease holds a temporary input plane only until this call returns.
    PixelStore::Lease inputLease;
    const FilterNode* input = node->inputs.empty() ? nullptr : node->inputs[0].get();
    const PixelRect need = input ? inputNeed(*node, 0, q) : PixelRect{};
    switch (node->kind) {
    case Kind::blur:
    case Kind::clampedBlur: {
        const auto source = inputPlane(input, need, inputLease);
        if (!source) return false;
        // A clamped blur repeats the plane's edge pixels; a plain blur treats pixels beyond them
        // as transparent.
        const auto edges = node->kind == Kind::clampedBlur ? BlurEdges::replicate : BlurEdges::transparent;
        if (!gaussianBlur(*source, *plane, node->sigma, edges)) return false;
        break;
    }
    case Kind::affine: {
        const auto source = inputPlane(input, need, inputLease);
        if (!source) return false;
        resampleAffine(*source, node->scaleX, node->scaleY, node->dx, node->dy, *plane);
        break;
    }
    case Kind::perspective: {
        const auto source = inputPlane(input, need, inputLease);
        if (!source) return false;
        warpPerspective(*source, input->extent, node->inverse, node->corners, *plane);
        break;
    }
    case Kind::lanczos: {
        const auto source = inputPlane(input, need, inputLease);
        if (!source || !lanczosScale(*source, node->scaleX, node->scaleY, *plane)) return false;
        break;
    }
    default:
        return true;
    }
    // The plane is recorded only after success; its lease keeps the memory for later reads by row
    // and render.
    own.plane = plane;
    own.lease = std::move(lease);
    return true;
}

// Writes count pixels of row y from x into out, as four floats each on the 0 to 255 scale the
// colour node uses.
void FilterEvaluation::row(const FilterNode* node, std::int64_t y, std::int64_t x, int count, float* out,
                           RowScratch& scratch) const {
    const State* own = find(node);
    // Only the requested pixels are ever computed; everything else is transparent.
    const PixelRect valid = own ? own->request : PixelRect{};
    const PixelRect span = PixelRect{x, y, count, 1}.intersected(valid);
    if (span.isEmpty()) {
        std::memset(out, 0, sizeof(float) * std::size_t(count) * 4);
        return;
    }
    // Example: request x 10 to 19 and a call for x 5 with count 20 zero all 80 floats. The
    // recursion then writes 10 pixels at out + 20.
    if (span.x != x || span.width != count) {
        std::memset(out, 0, sizeof(float) * std::size_t(count) * 4);
        row(node, y, span.x, int(span.width), out + (span.x - x) * 4, scratch);
        return;
    }
    // Inputs are read at the same row and columns. The shared scratch makes nested calls take
    // deeper buffers.
    auto input = [&](std::size_t i, float* into) { row(node->inputs[i].get(), y, x, count, into, scratch); };
    const int n = count * 4;
    // A materialized node is read back from its own plane.
    if (own->plane) {
        bytesToFloats(own->plane->pixelAt(x, y), out, count);
        return;
    }
    switch (node->kind) {
    case Kind::empty:
        std::memset(out, 0, sizeof(float) * std::size_t(n));
        return;
    case Kind::bitmap: {
        // y grows upward, so filter row y is image row height - 1 - y; each pixel takes 4 bytes.
        bytesToFloats(node->image.row(int(node->image.height() - 1 - y)) + x * 4, out, count);
        return;
    }
    case Kind::color:
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 4; ++c) out[i * 4 + c] = node->color[std::size_t(c)];
        return;
    case Kind::clamp: {
        const PixelRect& r = node->pixels;
        // Example: pixels x 0 to 9 and a call for x -3 with count 5 give first 0 and last 1. A
        // 2-pixel line is read, and outputs -3 to -1 repeat column 0.
        const std::int64_t sy = std::clamp(y, r.y, r.maxY() - 1);
        const std::int64_t first = std::clamp(x, r.x, r.maxX() - 1);
        const std::int64_t last = std::clamp(x + count - 1, r.x, r.maxX() - 1);
        float* line = scratch.take(int(last - first + 1));
        row(node->inputs[0].get(), sy, first, int(last - first + 1), line, scratch);
        for (int i = 0; i < count; ++i) {
            const std::int64_t sx = std::clamp(x + i, r.x, r.maxX() - 1) - first;
            for (int c = 0; c < 4; ++c) out[i * 4 + c] = line[sx * 4 + c];
        }
        scratch.release();
        return;
    }
    case Kind::crop:
        // Rows outside the crop are transparent; inside it, only the crop's columns are read from
        // the input.
        if (y < node->pixels.y || y >= node->pixels.maxY()) {
            std::memset(out, 0, sizeof(float) * std::size_t(n));
            return;
        } else {
            const PixelRect inside = PixelRect{x, y, count, 1}.intersected(node->pixels);
            std::memset(out, 0, sizeof(float) * std::size_t(n));
            if (!inside.isEmpty())
                row(node->inputs[0].get(), y, inside.x, int(inside.width), out + (inside.x - x) * 4, scratch);
        }
        return;
    case Kind::offset:
        // The same row, shifted back, is read from the input.
        row(node->inputs[0].get(), y - node->shiftY, x - node->shiftX, count, out, scratch);
        return;
    case Kind::over:
    case Kind::atop: {
        // The first input is the source, written into out; the second is the background, held in
        // scratch.
        input(0, out);
        // Over clear pixels nothing changes (laying a part on them only widens its extent).
        if (node->kind == Kind::over && isClear(*node->inputs[1])) return;
        float* back = scratch.take(count);
        input(1, back);
        // The last argument chooses the atop rule over plain over.
        composite(out, back, count, node->kind == Kind::atop);
        scratch.release();
        return;
    }
    case Kind::matrix:
        input(0, out);
        // The matrix is applied in place, to the row the input wrote.
        applyMatrix(node->matrix, out, count);
        return;
    case Kind::maskBlend: {
        input(0, out);
        // Two buffers are taken here, so two releases restore the depth.
        float* back = scratch.take(count);
        float* mask = scratch.take(count);
        input(1, back);
        input(2, mask);
        blendWithMask(out, back, mask, count);
        scratch.release();
        scratch.release();
        return;
    }
    case Kind::blur:
    case Kind::clampedBlur:
    case Kind::affine:
    case Kind::perspective:
    case Kind::lanczos:
        // Not produced (only possible for an empty request, handled above).
        std::memset(out, 0, sizeof(float) * std::size_t(n));
        return;
    }
}

std::optional<Image> FilterEvaluation::render(const FilterImage& image, const Rect& rect) {
    const auto target = pixelsTouched(rect);
    // Empty, oversized and non-finite rectangles fail before the graph is touched.
    if (!target || target->isEmpty() || !acceptable(*target)) return std::nullopt;
    if (!std::isfinite(rect.minX()) || !std::isfinite(rect.minY()) || !std::isfinite(rect.maxX()) ||
        !std::isfinite(rect.maxY()))
        return std::nullopt;
    try {
        collect(image.node().get());
        // The planning pass fails for oversized requests and blurs too wide to compute.
        if (!plan(*target)) return std::nullopt;
        for (const FilterNode* node : order_)
            if (!materialize(node)) return std::nullopt;

        // Crops that keep the whole target change nothing; look through them.
        const FilterNode* top = order_.back();
        while (top->kind == Kind::crop && top->pixels.contains(*target)) top = top->inputs[0].get();
        // When the result is a whole bitmap at the origin, that Image is returned as is, without
        // evaluating any rows.
        if (top->kind == Kind::bitmap && top->image.width() == target->width &&
            top->image.height() == target->height && target->x == 0 && target->y == 0)
            return top->image;
        State& result = state(top);
        // A top plane that is exactly the target, tightly packed at width × 4 bytes and leased by
        // nobody else becomes the result directly.
        if (result.plane && result.plane->rect == *target && result.lease &&
            result.plane->stride == std::ptrdiff_t(target->width) * 4 && result.lease.use_count() == 1) {
            return PixelStore::imageOver(std::move(result.lease), int(target->width), int(target->height),
                                         result.plane->stride);
        }
        PixelStore::Lease lease;
        const auto plane = newPlane(*target, lease);
        // fill starts at order_.back(), not at top, so the skipped crops still apply; they keep
        // the whole target anyway.
        if (!plane || !fill(order_.back(), *plane)) return std::nullopt;
        return PixelStore::imageOver(std::move(lease), int(target->width), int(target->height), plane->stride);
    } catch (const std::bad_alloc&) {
        // Running out of memory anywhere in the passes gives no image.
        return std::nullopt;
    }
}

// Each render gets its own evaluation, so concurrent renders on the shared context share no
// evaluation state.
std::optional<Image> FilterContext::render(const FilterImage& image, const Rect& rect) const {
    FilterEvaluation evaluation;
    return evaluation.render(image, rect);
}

}  // namespace pelmora::platform
